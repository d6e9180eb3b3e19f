#pragma once

#include <stdexcept>

// A module of ours (a shared library the programs open on first use, so that a start loads none of
// what it needs) and its entry point. Looked for where the environment variable `variable` points,
// beside the program, then in ../lib/quiredesk (the package's place); opened once and kept for the
// rest of the run.
class ProgramModule {
public:
    class Missing : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The address of `entryName` in `fileName`; throws Missing with the reason.
    static void* entryPoint(const char* fileName, const char* variable, const char* entryName);
};
