#pragma once

#include <string>

// What the mesh loader checks of a model file before the import reads it: a regular file (a FIFO
// would block the import, a device never end it), and, where the format states its element counts
// up front (PLY), counts that the file's size can hold: the import allocates what the header
// claims before it reads a byte of the body; and nesting no deeper than any real model's, which
// the import's recursive parsers follow down the stack, in glTF, Collada, X3D and FBX files
// also the node graph their references make (depth, a node inside itself, copies of nodes listed under
// several parents). Empty when the file may be imported.
std::string meshFileProblem(const char *path);
