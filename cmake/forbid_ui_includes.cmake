# Fails when a source of the given folders includes a user interface: the text-mode framework or
# an edition, Qt or curses. Run at every build of the layers below the editions, so that such an
# include is refused even where the compiler would find the header.
#   cmake -DSOURCE_DIR=<tree> -DFOLDERS=common,kb,register,app -P forbid_ui_includes.cmake
# With -DFORBID=data it refuses instead an include of the knowledge base or the register, which
# the editions reach only through the application layer (whose headers still include them, so
# the compiler alone would let it through).
set(pattern "#[ \t]*include[ \t]*[<\"](tui/|textmode/|gui/|desktop/|Q[A-Za-z]|qt|ncurses|curses|term\\.h)")
set(what "A layer below the editions includes a user interface")
if(FORBID STREQUAL "data")
  set(pattern "#[ \t]*include[ \t]*[<\"](kb|register)/")
  set(what "An edition includes the knowledge base or the register instead of app/")
endif()
set(found "")
string(REPLACE "," ";" folders "${FOLDERS}")
foreach(folder ${folders})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "${pattern}")
    foreach(line ${lines})
      string(APPEND found "\n  ${source}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${what}:${found}")
endif()
