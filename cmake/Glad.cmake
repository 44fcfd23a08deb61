# Generates the OpenGL loader with Debian's glad 2 generator at configure time.
find_program(VANTOREL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VANTOREL_PYTHON)
    find_program(VANTOREL_PYTHON python3 REQUIRED)
endif()
set(GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
set(GLAD_ARGS --quiet --reproducible --api gl:core=4.1
    --extensions GL_ARB_texture_storage,GL_EXT_texture_filter_anisotropic
    --out-path ${GLAD_DIR} c --loader)
if(NOT EXISTS ${GLAD_DIR}/src/gl.c)
    execute_process(COMMAND ${VANTOREL_PYTHON} -m glad ${GLAD_ARGS} RESULT_VARIABLE glad_result)
    if(NOT glad_result EQUAL 0)
        message(FATAL_ERROR "glad generation failed (is python3-glad installed?)")
    endif()
endif()
add_library(glad STATIC ${GLAD_DIR}/src/gl.c)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_DIR}/include)
target_link_libraries(glad PUBLIC ${CMAKE_DL_LIBS})
set_target_properties(glad PROPERTIES POSITION_INDEPENDENT_CODE ON)
