# The script compiler is built from a profile of its own runs: a copy of it is built with
# instrumentation, compiles generated scripts of both shapes start-up meets (many small
# functions in one file; many included files with structs, arrays and strings) and the demo
# game's scripts, and the compiler the program links is then optimised with the branch and
# call counts that run wrote (both at -O3). Code the run never reached is optimised as usual.
set(h3_profile_dir ${CMAKE_BINARY_DIR}/compiler-profile)
get_target_property(h3_compiler_sources h3_compiler SOURCES)

add_library(h3_compiler_train STATIC ${h3_compiler_sources})
target_include_directories(h3_compiler_train PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(h3_compiler_train PUBLIC h3_bytecode h3_files h3_core)
target_compile_options(h3_compiler_train PRIVATE -O3 -fprofile-generate=${h3_profile_dir}/counts -fprofile-update=single)

add_executable(hccheck_train ${CMAKE_SOURCE_DIR}/tools/hccheck.cpp)
target_link_libraries(hccheck_train PRIVATE h3_compiler_train)
target_link_options(hccheck_train PRIVATE -fprofile-generate)

add_executable(profile_scripts ${CMAKE_SOURCE_DIR}/cmake/profile_scripts.cpp)
target_include_directories(profile_scripts PRIVATE ${CMAKE_SOURCE_DIR})

# The counts are named after the object files that wrote them; the compiler's own objects
# read them under their names.
set(h3_profile_stamp ${h3_profile_dir}/profile.stamp)
add_custom_command(OUTPUT ${h3_profile_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${h3_profile_dir}/counts ${h3_profile_dir}/use ${h3_profile_dir}/scripts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${h3_profile_dir}/scripts
  COMMAND profile_scripts ${h3_profile_dir}/scripts
  COMMAND hccheck_train ${h3_profile_dir}/scripts/functions
  COMMAND hccheck_train ${h3_profile_dir}/scripts/includes
  COMMAND hccheck_train ${CMAKE_SOURCE_DIR}/demo
  COMMAND ${CMAKE_COMMAND} -DFROM=${h3_profile_dir}/counts -DTO=${h3_profile_dir}/use
          -DTRAIN=h3_compiler_train.dir -DUSE=h3_compiler.dir -P ${CMAKE_SOURCE_DIR}/cmake/profile_rename.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${h3_profile_stamp}
  DEPENDS hccheck_train profile_scripts
  COMMENT "Profiling the script compiler"
  VERBATIM)
add_custom_target(h3_compiler_profile DEPENDS ${h3_profile_stamp})
add_dependencies(h3_compiler h3_compiler_profile)
target_compile_options(h3_compiler PRIVATE -O3 -fprofile-use=${h3_profile_dir}/use -fprofile-partial-training
  -fprofile-correction -Wno-missing-profile)
