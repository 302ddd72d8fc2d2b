# The game as one web page, build-web/zimrona.html: the program, its script and the bundled stories
# in a single file that works from a web server and from file:// alike (where browsers refuse to
# fetch a separate .wasm or .data file). Beside it, for a page served from a web server only: the
# web app manifest, the offline helper (a service worker) and the icons, so it can be installed.
zimrona_room(zimrona_host_web host/web DEPS zimrona_host_run zimrona_platform)

set(web_folder ${PROJECT_SOURCE_DIR}/src/host/web)
set(web_exports _main _zimrona_key _zimrona_key_text _zimrona_restart _zimrona_timer
  _zimrona_fill_audio _zimrona_audio_quiet)
list(JOIN web_exports "," web_exports_list)

# The game's icon as the page's own favicon, a data: address, so the page stays one file.
set(web_icon ${PROJECT_SOURCE_DIR}/data/icons/zimrona.svg)
file(READ ${web_icon} icon_svg)
string(REGEX REPLACE "<!--.*-->" "" icon_svg "${icon_svg}")
string(REGEX REPLACE "[\r\n]+ *" " " icon_svg "${icon_svg}")
foreach(pair "%;%25" "#;%23" "\";'" "<;%3C" ">;%3E")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" icon_svg "${icon_svg}")
endforeach()
string(STRIP "${icon_svg}" icon_svg)
set(ZIMRONA_ICON_URL "data:image/svg+xml,${icon_svg}")
set(web_shell ${PROJECT_BINARY_DIR}/web/shell.html)
configure_file(${web_folder}/shell.html ${web_shell} @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_icon})

add_executable(zimrona_page src/shell/main.cpp)
set_target_properties(zimrona_page PROPERTIES OUTPUT_NAME zimrona SUFFIX .html
  LINK_DEPENDS "${web_shell};${web_folder}/page.js;${PROJECT_SOURCE_DIR}/data/stories.dat")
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
  "SHELL:--shell-file ${web_shell}"
  "SHELL:--pre-js ${web_folder}/page.js")

# The files beside the page that make it an installable app.
find_program(ZIMRONA_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH REQUIRED)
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
