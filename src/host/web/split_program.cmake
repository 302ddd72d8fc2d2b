# Takes emscripten's one script out of the page it made and puts in its place the script (as text)
# and the machine code (in base64), each in an element the browser neither runs nor parses, and the
# page's start (start.js), which has the browser compile the script on a thread of its own and
# compiles the machine code as soon as it is read; and in the page's head, the asking for the game's
# files beside it (served.js). Run as
# cmake -DPAGE=zimrona.html -DSTART=start.js -DSERVED=served.js -P split_program.cmake.
file(READ "${PAGE}" page)
string(FIND "${page}" "var Module=typeof Module" glue_at)
if(glue_at EQUAL -1)
  message(FATAL_ERROR "${PAGE}: emscripten's script was not found")
endif()
string(SUBSTRING "${page}" 0 ${glue_at} before)
string(FIND "${before}" "<script>" open REVERSE)
string(SUBSTRING "${page}" ${glue_at} -1 rest)
string(FIND "${rest}" "</script>" close)
if(open EQUAL -1 OR close EQUAL -1)
  message(FATAL_ERROR "${PAGE}: emscripten's script has no element around it")
endif()
string(SUBSTRING "${page}" 0 ${open} head)
string(SUBSTRING "${rest}" 0 ${close} glue)
math(EXPR after "${close} + 9")
string(SUBSTRING "${rest}" ${after} -1 tail)

# The machine code, which the script holds as the data: address of its file, in base64. It stays so,
# not gzipped: inflating it cost a slow machine's page more at its start than reading the longer
# text, and the browser then compiled it only as fast as the page's thread passed it on.
set(prefix "data:application/octet-stream;base64,")
string(FIND "${glue}" "wasmBinaryFile=\"${prefix}" code_at)
if(code_at EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the machine code was not found in emscripten's script")
endif()
string(LENGTH "wasmBinaryFile=\"${prefix}" prefix_length)
math(EXPR code_at "${code_at} + ${prefix_length}")
string(SUBSTRING "${glue}" 0 ${code_at} glue_head)
string(SUBSTRING "${glue}" ${code_at} -1 glue_rest)
string(FIND "${glue_rest}" "\"" code_end)
string(SUBSTRING "${glue_rest}" 0 ${code_end} code)
string(SUBSTRING "${glue_rest}" ${code_end} -1 glue_tail)
# Chromium compiles every function of a script that begins so while it reads it, on its own thread,
# instead of each on the page's thread at its first call (nearly all of them run at the start);
# other browsers read a comment.
set(hint "//# allFunctionsCalledOnLoad\n")

file(READ "${START}" start)
file(READ "${SERVED}" served)
foreach(text IN ITEMS glue_head glue_tail start served)
  string(TOLOWER "${${text}}" lower)
  string(FIND "${lower}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: a script for the page holds </script")
  endif()
endforeach()
# The served files are asked for from the head, before anything else.
string(FIND "${head}" "</head>" head_end)
if(head_end EQUAL -1)
  message(FATAL_ERROR "${PAGE}: the page has no head")
endif()
string(SUBSTRING "${head}" 0 ${head_end} before_head_end)
string(SUBSTRING "${head}" ${head_end} -1 from_head_end)
set(head "${before_head_end}<script>${served}</script>\n${from_head_end}")

# The program's script first, so that the browser reads it while the page reads the machine code.
file(WRITE "${PAGE}" "${head}<script type=\"text/plain\" id=\"zimrona-program\">${hint}${glue_head}${glue_tail}</script>
<script>${start}</script>
<script type=\"text/plain\" id=\"zimrona-machine-code\">${code}</script>
<script>zimronaMachineCodeRead()</script>${tail}")
