# The game as one web page, build-web/zimrona.html: the program, its script and the bundled stories
# in a single file that works from a web server and from file:// alike (where browsers refuse to
# fetch a separate .wasm or .data file). Beside it, for a page served from a web server only: the
# web app manifest, the offline helper (a service worker) and the icons, so it can be installed.
# The teachers' workshop rides in it, started only when opened.
# (web_files.cpp goes into the platform's library: the build's choice of the DOS files' system.)
zimrona_room(zimrona_host_web host/web EXCLUDE "web_files\\.cpp$" DEPS zimrona_host_run
  zimrona_platform)

set(web_folder ${PROJECT_SOURCE_DIR}/src/host/web)
set(web_exports _main _zimrona_key _zimrona_key_text _zimrona_restart _zimrona_timer
  _zimrona_fill_audio _zimrona_audio_quiet _zimrona_first_choice _zimrona_scale_resize
  _zimrona_scale_draw _zimrona_picture _zimrona_prepare_shown _zimrona_put_file _zimrona_remove_file
  _zimrona_change_folder _zimrona_bundled_stories _zimrona_bundled_stories_size _malloc _free)
list(JOIN web_exports "," web_exports_list)
set(web_never_wait 'std::*' "'void std::*'" "'operator new*'" '*printf*' printf_core out pop_arg pad
  fmt_fp __dynamic_cast '__cxa_*' '__cxxabiv1::*' 'SetSpeakerGate*' 'ProgramSpeakerChannel*'
  'ProgramTimerChannel0*' 'RunTimerTick*' '*TuneTick*' 'AudioTimerStep*' 'zimrona_*'
  # Code taken to wait, since it calls out through a pointer or the exceptions' run time, that never
  # does: a character put on the screen (its one such call is the bell, which the page's console
  # leaves silent), a halt and its check for a new start (the cleanups close files and put screens
  # back), a list drawing its entries, and the page's file names made whole.
  '*PutByte*' 'Halt*' '*ListView::DrawAll*' '*WholePath*')
list(JOIN web_never_wait "," web_never_wait_list)
set(web_never_wait_list "[${web_never_wait_list}]")

# The workshop's program: the story tool's and the teacher tool's own C++ (not their command lines,
# not Hunspell's side of the spelling: the page brings its own dictionary), with the game's rooms
# that they check with, as a program of its own so that its checks never touch the game's stories.
# Its spelling is the tools' own over Hunspell's own library, built here from Debian's source
# package (build-aux/hunspell_source.sh), or from ZIMRONA_HUNSPELL_SOURCE.
set(ZIMRONA_HUNSPELL_SOURCE "" CACHE PATH
  "Hunspell's source for the page's spelling (the folder above src/hunspell); fetched when empty")
set(hunspell_source ${ZIMRONA_HUNSPELL_SOURCE})
if(NOT hunspell_source)
  set(hunspell_source ${CMAKE_BINARY_DIR}/hunspell-source)
  if(NOT EXISTS ${hunspell_source}/src/hunspell/hunspell.cxx)
    message(STATUS "Fetching Hunspell's source from Debian for the page's spelling")
    # A package server that never answers leaves the page without spelling, not the build stuck.
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/build-aux/hunspell_source.sh
      ${hunspell_source} RESULT_VARIABLE fetched TIMEOUT 300)
  endif()
endif()
file(GLOB workshop_tool_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/*.cpp)
list(FILTER workshop_tool_srcs EXCLUDE REGEX "_main\\.cpp$")
if(EXISTS ${hunspell_source}/src/hunspell/hunspell.cxx)
  file(GLOB hunspell_srcs ${hunspell_source}/src/hunspell/*.cxx)
  add_library(zimrona_hunspell STATIC ${hunspell_srcs})
  target_compile_definitions(zimrona_hunspell PUBLIC HUNSPELL_STATIC)
  # Not our code: its own warnings are not ours to mend.
  target_compile_options(zimrona_hunspell PRIVATE -w)
  target_include_directories(zimrona_hunspell SYSTEM PUBLIC ${hunspell_source}/src/hunspell)
  set(workshop_spelling zimrona_hunspell)
else()
  message(WARNING "No Hunspell source (${hunspell_source}): the page's workshop checks no spelling")
  list(FILTER workshop_tool_srcs EXCLUDE REGEX "spelling_hunspell\\.cpp$")
  set(workshop_spelling "")
endif()
add_executable(zimrona_workshop_program ${workshop_tool_srcs}
  ${web_folder}/workshop/workshop_module.cpp)
target_include_directories(zimrona_workshop_program PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_compile_options(zimrona_workshop_program PRIVATE ${ZIMRONA_WARNINGS})
target_link_libraries(zimrona_workshop_program PRIVATE zimrona_puzzle zimrona_stories zimrona_ui
  zimrona_teacher zimrona_state zimrona_platform ${workshop_spelling})
if(workshop_spelling)
  target_compile_definitions(zimrona_workshop_program PRIVATE ZIMRONA_PAGE_HUNSPELL=1)
endif()
set(workshop_exports _workshop_start _workshop_check _workshop_take_built _workshop_without_marks
  _workshop_open_stories _workshop_read_teacher _workshop_write_teacher _workshop_answer
  _workshop_bytes _workshop_load_dictionary _malloc _free)
list(JOIN workshop_exports "," workshop_exports_list)
set_target_properties(zimrona_workshop_program PROPERTIES OUTPUT_NAME zimrona-workshop SUFFIX .js)
target_link_options(zimrona_workshop_program PRIVATE
  # Its wasm goes into the page gzipped beside its script (see below).
  -sMODULARIZE=1 -sEXPORT_NAME=ZimronaWorkshopProgram -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=${workshop_exports_list}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,FS)

# The game's icon as the page's own favicon, a data: address, so the page stays one file: a PNG
# drawn from the SVG here, since the browser would start a whole SVG document for it (a seventh of
# a slow machine's time to the first screen).
set(web_icon ${PROJECT_SOURCE_DIR}/data/icons/zimrona.svg)
find_program(ZIMRONA_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(ZIMRONA_BASE64 base64 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(favicon_png ${PROJECT_BINARY_DIR}/web/favicon.png)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/web)
execute_process(COMMAND ${ZIMRONA_RSVG_CONVERT} -w 64 -h 64 -o ${favicon_png} ${web_icon}
  RESULT_VARIABLE drawn)
execute_process(COMMAND ${ZIMRONA_BASE64} -w 0 ${favicon_png} OUTPUT_VARIABLE favicon_base64
  RESULT_VARIABLE encoded)
if(drawn OR encoded)
  message(FATAL_ERROR "The page's icon could not be drawn from ${web_icon}")
endif()
set(ZIMRONA_ICON_URL "data:image/png;base64,${favicon_base64}")
set(web_shell ${PROJECT_BINARY_DIR}/web/shell.html)
configure_file(${web_folder}/shell.html ${web_shell} @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_icon})

# The bundled stories in the program's own memory, from data/stories.dat.
set(bundled_stories ${PROJECT_SOURCE_DIR}/data/stories.dat)
file(READ ${bundled_stories} bundled_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bundled_bytes "${bundled_hex}")
string(LENGTH "${bundled_hex}" bundled_size)
math(EXPR bundled_size "${bundled_size} / 2")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/web/bundled_stories.cpp CONTENT
"// Made by the build from data/stories.dat: the stories the page plays when no other are given.
#include <cstddef>
extern const unsigned char kBundledStories[] = {${bundled_bytes} 0};
extern const std::size_t kBundledStoriesSize = ${bundled_size};
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bundled_stories})

add_executable(zimrona_page src/shell/main.cpp ${PROJECT_BINARY_DIR}/web/bundled_stories.cpp)
add_dependencies(zimrona_page zimrona_workshop_program)
set_target_properties(zimrona_page PROPERTIES OUTPUT_NAME zimrona SUFFIX .html
  LINK_DEPENDS "${web_shell};${web_folder}/page.js;${web_folder}/start.js;${web_folder}/served.js;\
${web_folder}/split_program.cmake;${web_folder}/ascii.js;${web_folder}/ascii_page.mjs;\
${web_folder}/workshop.js;${web_folder}/workshop.css;${PROJECT_SOURCE_DIR}/data/stories.txt;\
${CMAKE_CURRENT_BINARY_DIR}/zimrona-workshop.js;${CMAKE_CURRENT_BINARY_DIR}/zimrona-workshop.wasm")
target_compile_options(zimrona_page PRIVATE ${ZIMRONA_WARNINGS})
target_link_libraries(zimrona_page PRIVATE zimrona_host_web zimrona_shell)
target_link_options(zimrona_page PRIVATE
  # The game's waits go back to the browser and come back; a deep wait needs a deep stack.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  # Code that never waits need not be able to unwind: the C++ library, the C library's printing,
  # allocation and the exceptions' run time, the timer's ticks and the speaker (run from the page's
  # timer and sound, which must never wait), and the page's own calls into the game. A seventh of
  # the page's size, and less to compile and run before the first screen.
  "-sASYNCIFY_REMOVE=${web_never_wait_list}"
  -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  # The game allocates little and seldom: emscripten's small allocator, 6 KB less machine code
  # to read and compile before the first screen (the workshop, whose spelling allocates much, keeps
  # the default one).
  -sMALLOC=emmalloc
  # Debian's emscripten cannot minify the HTML.
  -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=${web_exports_list}
  # The game's files lie in the program's memory (web_files.cpp): no file system to start.
  -sFILESYSTEM=0
  "SHELL:--shell-file ${web_shell}"
  "SHELL:--pre-js ${web_folder}/page.js")

# The functions that catch halts are named by their linker names: each must still be there.
list(JOIN ZIMRONA_PAGE_CATCHERS "|" catcher_names)
add_custom_command(TARGET zimrona_page PRE_LINK
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} "-DNAMES=${catcher_names}"
    "-DFILES=$<TARGET_FILE:zimrona_platform>|$<TARGET_FILE:zimrona_host_run>|$<JOIN:$<TARGET_OBJECTS:zimrona_workshop_program>,|>"
    -P ${web_folder}/check_catchers.cmake
  VERBATIM)

# The page's start in place of emscripten's script, once it is linked.
add_custom_command(TARGET zimrona_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:zimrona_page> -DSTART=${web_folder}/start.js
    -DSERVED=${web_folder}/served.js -P ${web_folder}/split_program.cmake
  VERBATIM)

# The workshop put into the page once it is linked.
set(workshop_parts
  "zimrona-workshop-program=$<TARGET_FILE:zimrona_workshop_program>"
  "zimrona-workshop-wasm=$<TARGET_FILE_DIR:zimrona_workshop_program>/zimrona-workshop.wasm"
  "zimrona-workshop-script=${web_folder}/workshop.js,${web_folder}/ascii.js"
  "zimrona-workshop-style=${web_folder}/workshop.css"
  "zimrona-workshop-stories=${PROJECT_SOURCE_DIR}/data/stories.txt")
list(JOIN workshop_parts "|" workshop_parts)
add_custom_command(TARGET zimrona_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:zimrona_page> "-DPARTS=${workshop_parts}"
    -P ${web_folder}/workshop/embed_workshop.cmake
  VERBATIM)

# Last, the page made ASCII alone (ascii.js), by node (which emscripten runs on too).
find_program(ZIMRONA_NODE node NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_custom_command(TARGET zimrona_page POST_BUILD
  COMMAND ${ZIMRONA_NODE} ${web_folder}/ascii_page.mjs ${web_folder}/ascii.js
    $<TARGET_FILE:zimrona_page>
  VERBATIM)

# The Hebrew dictionary beside the page, for the workshop's spelling when the page is served.
foreach(ending aff dic)
  if(EXISTS /usr/share/hunspell/he_IL.${ending})
    add_custom_command(TARGET zimrona_page POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/hunspell/he_IL.${ending}
        ${CMAKE_CURRENT_BINARY_DIR}/he_IL.${ending})
  endif()
endforeach()

# The files beside the page that make it an installable app.
set(web_app_files)
foreach(file zimrona.webmanifest zimrona-sw.js)
  configure_file(${web_folder}/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()
configure_file(${web_icon} ${PROJECT_BINARY_DIR}/zimrona.svg COPYONLY)
foreach(size 192 512)
  set(png ${PROJECT_BINARY_DIR}/zimrona-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${ZIMRONA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${web_icon}
    DEPENDS ${web_icon}
    COMMENT "Rendering the page's ${size}x${size} icon")
  list(APPEND web_app_files ${png})
endforeach()
add_custom_target(zimrona_page_app ALL DEPENDS ${web_app_files})
