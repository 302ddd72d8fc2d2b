# Fails the page's build when a function named to catch halts is no longer defined (renamed, or
# its parameters changed): the page would then end at its first halt instead of starting afresh.
#   cmake -DNM=llvm-nm "-DFILES=a.a|b.o" "-DNAMES=_Z...|_Z..." -P check_catchers.cmake
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" names "${NAMES}")
set(defined "")
foreach(file IN LISTS files)
  execute_process(COMMAND ${NM} --defined-only ${file} OUTPUT_VARIABLE symbols
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${file}")
  endif()
  string(APPEND defined "${symbols}")
endforeach()
foreach(name IN LISTS names)
  string(FIND "${defined}" " T ${name}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name} catches the page's halts (ZIMRONA_PAGE_CATCHERS) but is defined "
      "nowhere: put the function's new linker name in the list")
  endif()
endforeach()
