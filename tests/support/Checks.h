#ifndef CHECKS_H
#define CHECKS_H

#include <cstdio>
#include <sstream>
#include <string>

// The test log of a plain program: checks grouped under the current table row, one line per
// failure, and an exit code that says whether every check passed.
class Checks
{
public:
    explicit Checks(const std::string &name)
        : test(name)
    {
    }

    // The row (or step) the next checks belong to.
    void row(const std::string &name)
    {
        current = name;
        ++rows;
    }

    bool verify(bool ok, const char *expression, int line)
    {
        if (!ok)
            fail(expression, line);
        return ok;
    }

    template<typename Actual, typename Expected>
    bool compare(const Actual &actual, const Expected &expected, const char *actualText,
                 const char *expectedText, int line)
    {
        if (actual == expected)
            return true;
        std::ostringstream what;
        what << actualText << " is " << actual << ", expected " << expectedText << " (" << expected
             << ")";
        fail(what.str(), line);
        return false;
    }

    // What main returns: 0 when every check passed.
    int result() const
    {
        std::printf("%s: %d rows, %d failed checks\n", test.c_str(), rows, failures);
        std::fflush(stdout);
        return failures == 0 ? 0 : 1;
    }

private:
    void fail(const std::string &what, int line)
    {
        ++failures;
        std::printf("FAIL %s [%s] line %d: %s\n", test.c_str(), current.c_str(), line, what.c_str());
        std::fflush(stdout);
    }

    std::string test;
    std::string current;
    int rows = 0;
    int failures = 0;
};

#define CHECK(checks, expression) (checks).verify((expression), #expression, __LINE__)
#define CHECK_EQ(checks, actual, expected)                                                              \
    (checks).compare((actual), (expected), #actual, #expected, __LINE__)

#endif // CHECKS_H
