#ifndef TESTS_WINDOWS_REPORT_H
#define TESTS_WINDOWS_REPORT_H

// One line per case for the Win32 test programs: "ok <case>" or "FAIL <case>: <why>". The
// program's exit code is the number of failed cases.
#include <cstdio>
#include <string>

class Report
{
public:
    explicit Report(const char* program) : name(program) {}

    // Records the case as passed when why is empty.
    void check(const std::string& what, const std::string& why)
    {
        ++cases;
        if (why.empty()) {
            std::printf("ok %s\n", what.c_str());
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", what.c_str(), why.c_str());
        }
        std::fflush(stdout);
    }

    int finish() const
    {
        std::printf("%s: %d cases, %d failed\n", name, cases, failed);
        std::fflush(stdout);
        return failed;
    }

private:
    const char* name;
    int cases = 0;
    int failed = 0;
};

#endif
