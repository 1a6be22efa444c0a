# The libraries of the web game, built for WebAssembly by scripts/install-web-deps.sh into
# PLANKRUNNER_WEB_PREFIX, given the same target names the desktop build finds on the system.
if(NOT PLANKRUNNER_WEB_PREFIX)
  message(FATAL_ERROR "Set PLANKRUNNER_WEB_PREFIX to the folder scripts/install-web-deps.sh prints")
endif()
set(web ${PLANKRUNNER_WEB_PREFIX})

# Exceptions are the game's error path (JSON parsing, the command line): WebAssembly's own.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${web}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${web}/lib/libSDL2.a)

add_library(OpenSSL::Crypto INTERFACE IMPORTED)
target_include_directories(OpenSSL::Crypto SYSTEM INTERFACE ${web}/include)
target_link_libraries(OpenSSL::Crypto INTERFACE ${web}/lib/libcrypto.a)

add_library(JPEG::JPEG INTERFACE IMPORTED)
target_include_directories(JPEG::JPEG SYSTEM INTERFACE ${web}/include)
target_link_libraries(JPEG::JPEG INTERFACE ${web}/lib/libjpeg.a)

set(BULLET_INCLUDE_DIRS ${web}/include/bullet)
set(BULLET_LIBRARIES ${web}/lib/libBulletDynamics.a ${web}/lib/libBulletCollision.a ${web}/lib/libLinearMath.a)
set(BULLET_DEFINITIONS "")

# Header-only libraries, copied from their Debian packages.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web}/include)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${web}/include)
set(STB_INCLUDE_DIR ${web}/include/stb)
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog SYSTEM INTERFACE ${web}/include)
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
add_library(stb INTERFACE)

# WebGL 2 and emscripten's OpenAL on WebAudio come with the compiler.
add_library(OpenGL::GL INTERFACE IMPORTED)
add_library(GLEW::GLEW INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)
# Films are encoded on the desktop only.
add_library(PkgConfig::LIBAV INTERFACE IMPORTED)

# ICU's common library from its Debian source, with the stub data library.
file(GLOB ICU_SOURCES ${web}/icu/common/*.cpp)
add_library(icuuc STATIC ${ICU_SOURCES})
target_include_directories(icuuc SYSTEM PUBLIC ${web}/icu/common)
target_compile_definitions(icuuc PRIVATE U_COMMON_IMPLEMENTATION PUBLIC U_STATIC_IMPLEMENTATION)
target_compile_options(icuuc PRIVATE -w)
add_library(ICU::uc ALIAS icuuc)

# Google Benchmark, for timing the game's steps in WebAssembly beside the native ones.
add_library(benchmark::benchmark_main INTERFACE IMPORTED)
target_include_directories(benchmark::benchmark_main SYSTEM INTERFACE ${web}/include)
target_link_libraries(benchmark::benchmark_main INTERFACE ${web}/lib/libbenchmark_main.a ${web}/lib/libbenchmark.a)

# Dear ImGui from its Debian source, with the SDL2 backend (the game draws the widgets itself).
set(IMGUI_INCLUDE_DIRS ${web}/imgui ${web}/imgui/backends)
add_library(imgui STATIC ${web}/imgui/imgui.cpp ${web}/imgui/imgui_draw.cpp ${web}/imgui/imgui_tables.cpp
  ${web}/imgui/imgui_widgets.cpp ${web}/imgui/imgui_stdlib.cpp ${web}/imgui/backends/imgui_impl_sdl.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${IMGUI_INCLUDE_DIRS})
target_link_libraries(imgui PRIVATE SDL2::SDL2)

# The game's parks are packed beside the page and read from here.
set(PLANKRUNNER_GAME_DATA_DIR "/data")
set(PLANKRUNNER_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# The page: .js + .wasm + the packed data, and the hand-written index.html beside them.
function(plankrunner_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sEXIT_RUNTIME=0 -lidbfs.js -lopenal
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${PLANKRUNNER_FONT}@${PLANKRUNNER_FONT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
  foreach(file index.html page.js)
    configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
  endforeach()
endfunction()

# A command-line program for node (the benchmarks): the parks are embedded, files live in memory.
function(plankrunner_node_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data@/data")
endfunction()
