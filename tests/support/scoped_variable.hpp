#pragma once

// An environment variable set (or unset) while the object lives, and put back as it was after. Set it
// only while no other thread of the test program reads the environment.

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedVariable {
public:
    // No value unsets the variable.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace testing_support
