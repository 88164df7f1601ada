# The libraries of the browser build, under the names the native build gets from pkg-config, so that
# the engine's own CMake files are the same for both. TIDEHOP_WEB_PREFIX is where scripts/web installed
# SDL2, SDL2_mixer and Bullet built with emscripten. The header-only libraries are Debian's own headers,
# reached through a folder that holds only them (the whole of /usr/include would hide emscripten's libc).
set(TIDEHOP_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the WebAssembly libraries")
if(NOT EXISTS "${TIDEHOP_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "TIDEHOP_WEB_PREFIX='${TIDEHOP_WEB_PREFIX}' holds no WebAssembly SDL2: build with scripts/web")
endif()

function(tidehop_web_library name)
    cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                             INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
                                             INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}")
endfunction()

set(web_lib ${TIDEHOP_WEB_PREFIX}/lib)
set(web_system_headers ${CMAKE_BINARY_DIR}/web-system-headers)
file(MAKE_DIRECTORY ${web_system_headers})
foreach(dir nlohmann glm stb)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/install-deps installs it")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${web_system_headers}/${dir} SYMBOLIC)
endforeach()

tidehop_web_library(PkgConfig::SDL2 INCLUDES ${TIDEHOP_WEB_PREFIX}/include ${TIDEHOP_WEB_PREFIX}/include/SDL2
                    LIBS ${web_lib}/libSDL2.a)
tidehop_web_library(PkgConfig::SDL2_MIXER INCLUDES ${TIDEHOP_WEB_PREFIX}/include/SDL2
                    LIBS ${web_lib}/libSDL2_mixer.a PkgConfig::SDL2)
tidehop_web_library(PkgConfig::BULLET INCLUDES ${TIDEHOP_WEB_PREFIX}/include/bullet
                    LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
# Prefs are a FilePrefs in the browser: no SQLite.
tidehop_web_library(PkgConfig::SQLITE3)
# WebGL 2 is OpenGL ES 3.0; the shim answers the two questions the window asks libepoxy.
tidehop_web_library(PkgConfig::EPOXY INCLUDES ${PROJECT_SOURCE_DIR}/src/engine/platform/web/include)
tidehop_web_library(nlohmann_json::nlohmann_json INCLUDES ${web_system_headers})
tidehop_web_library(glm::glm INCLUDES ${web_system_headers})
# Debian ships stb's implementations in a native library; here they are compiled in.
add_library(stb STATIC ${PROJECT_SOURCE_DIR}/src/engine/platform/web/StbImplementations.c)
target_include_directories(stb PUBLIC ${web_system_headers})
