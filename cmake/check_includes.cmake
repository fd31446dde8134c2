# Refuses an include of the shell's headers from any file under app/ but the
# shell's own and the program's start (cmake -DAPP_DIR=<app> -P this file).
file(GLOB_RECURSE sources RELATIVE ${APP_DIR} ${APP_DIR}/*.cpp ${APP_DIR}/*.h)
set(faults "")
foreach(source IN LISTS sources)
  if(source MATCHES "^shell/" OR source STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS ${APP_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]shell/")
  foreach(line IN LISTS lines)
    string(APPEND faults "\n  app/${source}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "These files below the shell include it; move what they need "
    "to the services (app/services, app/services/forms):${faults}")
endif()
