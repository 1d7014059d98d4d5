#include "TestRegistry.h"

#include <QCoreApplication>
#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
#endif
#include <QTest>
#include <memory>

namespace testsupport {
std::vector<std::pair<const char*, TestFactory>>& Registry()
{
    static std::vector<std::pair<const char*, TestFactory>> registry;
    return registry;
}
} // namespace testsupport

// The widget tests need a QApplication; core tests get along with QCoreApplication.
static std::unique_ptr<QCoreApplication> MakeTestApplication(int& argc, char** argv)
{
#ifdef VELMORA_TEST_WIDGETS
    // Browser panes share the application's graphics context; it must be said before the
    // application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return std::make_unique<QApplication>(argc, argv);
#else
    return std::make_unique<QCoreApplication>(argc, argv);
#endif
}

int main(int argc, char** argv)
{
    auto app = MakeTestApplication(argc, argv);
    // Arguments after the program name go to every test class; "-only Class" picks one class.
    QStringList args = app->arguments();
    QString only;
    int i = args.indexOf(QStringLiteral("-only"));
    if (i > 0 && i + 1 < args.size()) {
        only = args.at(i + 1);
        args.remove(i, 2);
    }
    int failures = 0;
    for (auto& [name, factory] : testsupport::Registry()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
