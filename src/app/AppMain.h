// The program's entry point, kept in the library so that main.cpp includes nothing of the
// application and a change to the application's headers does not recompile it.
#pragma once

// Runs the application to its end; returns the process's exit status.
int runApplication(int argc, char** argv);
