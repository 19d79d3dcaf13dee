#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace ferrovane::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Called by FERROVANE_TEST at static initialisation.
bool registerTest(const char* name, TestFactory factory);

// The folder that stands in for the user's home during this test process.
QString testHome();

} // namespace ferrovane::test

// Registers a Qt Test class with the folder's test executable. The executable runs the class
// named by its first argument, or every class when none is named.
#define FERROVANE_TEST(Class)                                                                      \
    static const bool Class##_registered = ::ferrovane::test::registerTest(                        \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
