# The model file check, one pair per format and the walks they share; listed once for the assets
# library and for the fuzz target, which compiles them instrumented.
set(VANTOREL_MESHCHECK_SOURCES)
foreach(name Ac3d Blitz3d ByteScan Fbx Gltf MeshFileCheck Nesting NodeGraph Ply Smd ThreeDs XmlModel)
    list(APPEND VANTOREL_MESHCHECK_SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/${name}.h)
endforeach()
