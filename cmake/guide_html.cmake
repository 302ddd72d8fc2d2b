# The Hebrew guide as a page of its own that reads right to left:
#   cmake -DCMARK=cmark-gfm -DIN=teachers.he.md -DOUT=teachers.he.html -P guide_html.cmake
# The guide's own <div dir=...> blocks keep the commands left to right inside it.
execute_process(COMMAND ${CMARK} --unsafe --extension table ${IN}
  OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CMARK} could not read ${IN}")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"he\" dir=\"rtl\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>Zimrona: מדריך למורות, למורים ולמנהלי מערכת</title>
<style>
body { font-family: sans-serif; line-height: 1.5; max-width: 52em; margin: 0 auto; padding: 1em; }
pre, code { direction: ltr; unicode-bidi: isolate; }
pre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #aaa; padding: 0.2em 0.5em; vertical-align: top; }
</style>
</head>
<body>
${body}</body>
</html>
")
