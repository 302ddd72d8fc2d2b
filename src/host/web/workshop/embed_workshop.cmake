# Puts the teachers' workshop into the page that emscripten made, at the end of its body: its
# program's script and wasm, its own script, its style and the bundled stories' source, each
# gzipped and in base64 (a page can hold that, and the browser reads less of it before the game
# starts) in a script element of a type the browser neither runs nor parses, so that they cost the
# game's start little until the workshop is opened. A part may be several files, one after the
# other. Run as cmake -DPAGE=zimrona.html -DPARTS="id=file[,file...]|..." -P embed_workshop.cmake.
file(READ "${PAGE}" page)
set(parts "")
string(REPLACE "|" ";" PARTS "${PARTS}")
foreach(part IN LISTS PARTS)
  string(REGEX MATCH "^([^=]+)=(.*)$" ignored "${part}")
  set(id "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" files "${CMAKE_MATCH_2}")
  foreach(file IN LISTS files)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing")
    endif()
  endforeach()
  # Base64 holds no "<", so nothing in it can end its element.
  execute_process(COMMAND sh -c "cat \"$@\" | gzip -9 -n | base64 -w 0" sh ${files}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed OR text STREQUAL "")
    message(FATAL_ERROR "cannot gzip ${files}")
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
