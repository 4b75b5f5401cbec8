# Copies the counts the instrumented compiler wrote (FROM) to the names the compiler's own
# objects look for (TO): the object folder TRAIN in each name becomes USE.
file(MAKE_DIRECTORY ${TO})
file(GLOB counts ${FROM}/*.gcda)
if(NOT counts)
  message(FATAL_ERROR "no profile counts in ${FROM}")
endif()
foreach(f ${counts})
  get_filename_component(name ${f} NAME)
  string(REPLACE "#${TRAIN}#" "#${USE}#" name "${name}")
  file(COPY_FILE ${f} ${TO}/${name})
endforeach()
