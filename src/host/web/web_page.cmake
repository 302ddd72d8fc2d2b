# The game as one web page, build-web/zimrona.html: the program, its script and the bundled stories
# in a single file that works from a web server and from file:// alike (where browsers refuse to
# fetch a separate .wasm or .data file).
zimrona_room(zimrona_host_web host/web DEPS zimrona_host_run zimrona_platform)

set(web_folder ${PROJECT_SOURCE_DIR}/src/host/web)
set(web_exports _main _zimrona_key _zimrona_key_text _zimrona_restart _zimrona_timer
  _zimrona_fill_audio _zimrona_audio_quiet)
list(JOIN web_exports "," web_exports_list)

add_executable(zimrona_page src/shell/main.cpp)
set_target_properties(zimrona_page PROPERTIES OUTPUT_NAME zimrona SUFFIX .html
  LINK_DEPENDS "${web_folder}/shell.html;${web_folder}/page.js;${PROJECT_SOURCE_DIR}/data/stories.dat")
target_compile_options(zimrona_page PRIVATE ${ZIMRONA_WARNINGS})
target_link_libraries(zimrona_page PRIVATE zimrona_host_web zimrona_shell)
target_link_options(zimrona_page PRIVATE
  # The game's waits go back to the browser and come back; a deep wait needs a deep stack.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  # Debian's emscripten cannot minify the HTML.
  -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=${web_exports_list}
  "SHELL:--embed-file ${PROJECT_SOURCE_DIR}/data/stories.dat@/bundled/stories.dat"
  "SHELL:--shell-file ${web_folder}/shell.html"
  "SHELL:--pre-js ${web_folder}/page.js")
