#include <QByteArray>
#include <QLoggingCategory>
#include <QTimer>
#include <cstring>

#include "console_task.h"
#include "mainwindow.h"
#include "mapplication.h"

namespace {

// The keys that print text and never show a window.
bool isConsoleOnlyKey(const char* argument) {
  for (const char* key : {"-g", "-h", "--h", "-v"}) {
    if (std::strcmp(argument, key) == 0) return true;
  }
  return false;
}

// A QApplication aborts without a display; console runs must work over ssh and in scripts,
// so they get Qt's offscreen platform unless the user chose one.
void chooseConsolePlatform(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  for (int index = 1; index < argc; ++index) {
    if (isConsoleOnlyKey(argv[index])) {
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
      return;
    }
  }
}

// Console text goes through the debug stream; some distributions switch debug messages
// off in their logging configuration. The user's QT_LOGGING_RULES still wins.
void keepConsoleTextOn() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true")); }

}  // namespace

int main(int argc, char** argv) {
  chooseConsolePlatform(argc, argv);
  keepConsoleTextOn();
  MApplication application(argc, argv);

  const bool console = MApplication::hasConsoleKey(QCoreApplication::arguments());
  if (console) {
    auto* task = new ConsoleTask(&application);
    QObject::connect(task, SIGNAL(finished()), &application, SLOT(quit()));
    QTimer::singleShot(0, task, SLOT(perform()));
  } else if (MApplication::hasHelpKey(QCoreApplication::arguments())) {
    application.printHelp();
    return 0;
  } else if (MApplication::hasVersionKey(QCoreApplication::arguments())) {
    application.printVersion();
    return 0;
  }

  MainWindow* window = console ? nullptr : new MainWindow();
  if (window != nullptr) window->show();
  const int status = application.exec();
  delete window;
  return status;
}
