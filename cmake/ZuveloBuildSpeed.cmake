# How fast the tree builds: a compiler cache shared by every clone on the machine, a fast linker,
# and lighter debug information where nobody steps through the code.

# The compiler cache lives outside the clone (ccache's own default, under ~/.cache), so a fresh
# clone (as CI makes for every run) compiles only what changed. Paths are written relative to the
# source tree, in the cache's hash and in the objects alike, so two clones share their objects.
option(ZUVELO_CCACHE "Compile through ccache when it is installed" ON)
if(ZUVELO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZUVELO_CCACHE_PROGRAM ccache)
  if(ZUVELO_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${ZUVELO_CCACHE_PROGRAM})
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  endif()
endif()

# mold links the larger test programs many times faster than the default linker; lld is next.
set(ZUVELO_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld, else the compiler's default), mold, lld or default")
set(linker "")
if(ZUVELO_LINKER STREQUAL "auto")
  find_program(ZUVELO_MOLD_PROGRAM mold)
  find_program(ZUVELO_LLD_PROGRAM ld.lld)
  if(ZUVELO_MOLD_PROGRAM)
    set(linker mold)
  elseif(ZUVELO_LLD_PROGRAM)
    set(linker lld)
  endif()
elseif(NOT ZUVELO_LINKER STREQUAL "default")
  set(linker ${ZUVELO_LINKER})
endif()
if(linker)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${linker}" ZUVELO_LINKER_${linker}_WORKS)
  if(ZUVELO_LINKER_${linker}_WORKS)
    add_link_options(-fuse-ld=${linker})
  endif()
endif()

# Debug information: full for the program by default; tests and the development stack keep line
# tables only (backtraces and perf still name files and lines), which compiles a test file in
# about three quarters of the time and links it far faster. CI takes line tables for everything.
set(ZUVELO_DEBUG_INFO "full" CACHE STRING "Debug information of the program: full, lines or none")
set(ZUVELO_TEST_DEBUG_INFO "lines" CACHE STRING "Debug information of tests and the development stack: full, lines or none")

# The compile option for a level ("" for full: the build type's own -g stays).
function(zuvelo_debug_info_option level out)
  if(level STREQUAL "lines")
    set(${out} -g1 PARENT_SCOPE)
  elseif(level STREQUAL "none")
    set(${out} -g0 PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

zuvelo_debug_info_option("${ZUVELO_DEBUG_INFO}" option)
if(option)
  add_compile_options(${option})
endif()

# For the directories of tests and the development stack.
macro(zuvelo_use_test_debug_info)
  zuvelo_debug_info_option("${ZUVELO_TEST_DEBUG_INFO}" zuvelo_test_debug_option)
  if(zuvelo_test_debug_option)
    add_compile_options(${zuvelo_test_debug_option})
  endif()
endmacro()

# Test files are mostly the expansion of test macros, matchers and coroutine frames, which -O2
# spends a fifth of their compile time optimising; what they test is compiled at the build type's
# level in the libraries they link. A debug build keeps -O0.
macro(zuvelo_use_test_optimization)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-O1>)
endmacro()

# Unity builds: each target compiles its sources in batches, one compiler run per batch, so the
# Qt, standard library and simdjson headers are read and their inline code optimised once per
# batch instead of once per file. A clean build then takes far less CPU; an edit recompiles its
# whole batch, so CI (a clean build every run) turns this on and a working tree keeps it off.
option(ZUVELO_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(ZUVELO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
if(ZUVELO_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZUVELO_UNITY_BATCH_SIZE})
  # GCC warns of a coroutine frame holding a type of an anonymous namespace (a logging category
  # of qCDebug) unless that namespace is in the main file; in a batch, no source is the main file.
  add_compile_options(-Wno-subobject-linkage)
endif()

# Sources whose file-local names (in an anonymous namespace, say) clash with those of another
# source of their target: a unity build compiles them alone. Called where the target is made.
function(zuvelo_unity_apart)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The few sources a large catalogue passes through record by record (Xtream list decoding, record
# building, the cache codec) run faster at -O3: about 5 % less CPU for a 100k-film reply and for a
# cache start, measured alternating with -O2. The rest of the tree stays at the build type's
# level. They are compiled apart from unity batches, so the option applies to them alone; a debug
# build keeps its own level.
function(zuvelo_hot_path)
  set_source_files_properties(${ARGN} PROPERTIES
    COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O3>
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
