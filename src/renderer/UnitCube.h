#pragma once

// The cube from -1 to 1 on every axis, 36 unindexed vertices (position, face normal, texture
// coordinate), wound counter-clockwise seen from outside: drawn from inside with front faces
// culled by the sky box and the cube-map captures. Its vertex array and buffer are made on the
// first call and shared by the whole process for the life of the context.

// Draws the cube with the current program and state; leaves vertex array 0 bound.
void drawCube();

// Deletes the shared vertex array and buffer so the next drawCube() makes them again. Whoever
// destroys the context they were made in calls it first: the renderer's destructor and the tests.
void releaseCube();
