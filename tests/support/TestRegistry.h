#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Each test class of a subsystem registers itself with VELMORA_TEST; the shared main runs them
// all, so one executable serves a whole subsystem.
namespace testsupport {

using TestFactory = std::function<QObject*()>;
std::vector<std::pair<const char*, TestFactory>>& Registry();

struct Registrar {
    Registrar(const char* name, TestFactory factory)
    {
        Registry().emplace_back(name, std::move(factory));
    }
};

} // namespace testsupport

#define VELMORA_TEST(Class) \
    static testsupport::Registrar velmoraRegistrar_##Class(#Class, [] { return new Class; });
