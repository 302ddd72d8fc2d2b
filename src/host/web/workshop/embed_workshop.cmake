# Puts the teachers' workshop into the page that emscripten made, at the end of its body: its
# program (the wasm gzipped, in base64), its script, its style and the bundled stories' source, each in a script element of a
# type the browser neither runs nor parses, so that they cost the game's start nothing until the
# workshop is opened. Run as cmake -DPAGE=zimrona.html -DPARTS="id=file|..." -P embed_workshop.cmake.
file(READ "${PAGE}" page)
set(parts "")
string(REPLACE "|" ";" PARTS "${PARTS}")
foreach(part IN LISTS PARTS)
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${part}")
  set(id "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  if(file MATCHES "^gzip:(.*)$")
    # A binary part: gzipped, then in base64, which a page can hold (and gzip cannot shrink).
    execute_process(COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w 0" sh "${CMAKE_MATCH_1}"
      OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot gzip ${CMAKE_MATCH_1}")
    endif()
  else()
    file(READ "${file}" text)
  endif()
  # The text ends its element at the first "</script"; "<!--" would change how it is read.
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</script" close)
  string(FIND "${lower}" "<!--" comment)
  if(NOT close EQUAL -1 OR NOT comment EQUAL -1)
    message(FATAL_ERROR "${file} holds </script or <!--, which cannot stand in the page")
  endif()
  string(APPEND parts "<script type=\"text/plain\" id=\"${id}\">${text}</script>\n")
endforeach()
string(FIND "${page}" "</body>" at REVERSE)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no </body>")
endif()
string(SUBSTRING "${page}" 0 ${at} head)
string(SUBSTRING "${page}" ${at} -1 tail)
file(WRITE "${PAGE}" "${head}${parts}${tail}")
