#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <QTimer>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "console_task.h"
#include "mainwindow.h"
#include "mapplication.h"

namespace {

// A reader that leaves a pipe, or a file size limit, would otherwise end the run in the middle
// of a write, leaving the support files and no failure line. Ignored, they make the write fail
// with EPIPE or EFBIG: a lost log line is only lost, a report that cannot be written fails the
// run through its ordinary error path.
void keepFailedWritesFromEndingTheRun() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// Started with a standard descriptor closed, the first file opened would take its number, and
// the engine's log or Qt's messages would be written into a report. open() takes the lowest
// free number, so the closed ones are filled in order.
void keepStandardDescriptorsTaken() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    if (open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) == -1) return;
  }
}

// Qt's options that take the next argument with them, grouped by the parser that removes
// them, in the order in which the parsers run: platform integration, QML debugger,
// gui application, widgets. The xcb platform's own options (-display, -geometry and the
// like) are not here: under the offscreen platform chosen below nothing takes them.
const std::vector<std::vector<const char*>> qtValueOptions = {
    {"-platformpluginpath", "-platform", "-platformtheme", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"},
    {"-qmljsdebugger"},
    {"-plugin", "-session", "-style"},
    {"-stylesheet"},
};

bool takesValue(const char* argument, const std::vector<const char*>& options) {
  if (std::strncmp(argument, "--", 2) == 0) ++argument;  // Qt reads "--style" as "-style"
  return std::any_of(options.begin(), options.end(),
                     [argument](const char* option) { return std::strcmp(argument, option) == 0; });
}

// The argument list as the mode decision will see it, once Qt has removed its own options.
QStringList argumentsLeftByQt(int argc, char** argv) {
  std::vector<const char*> left(argv + std::min(argc, 1), argv + argc);
  for (const auto& options : qtValueOptions) {
    std::vector<const char*> kept;
    for (size_t index = 0; index < left.size(); ++index) {
      if (takesValue(left[index], options) && index + 1 < left.size()) {
        ++index;
        continue;
      }
      kept.push_back(left[index]);
    }
    left = kept;
  }
  QStringList arguments;
  if (argc > 0) arguments << QString::fromLocal8Bit(argv[0]);
  for (const char* argument : left) arguments << QString::fromLocal8Bit(argument);
  return arguments;
}

// A QApplication aborts without a display; console runs must work over ssh and in scripts,
// so they get Qt's offscreen platform unless the user chose one. The choice must match the
// mode that main takes: a window left on the offscreen platform would never end.
void chooseConsolePlatform(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const QStringList arguments = argumentsLeftByQt(argc, argv);
  if (MApplication::hasConsoleKey(arguments) || MApplication::hasHelpKey(arguments) ||
      MApplication::hasVersionKey(arguments)) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  }
}

// Console text goes through the debug stream; some distributions switch debug messages
// off in their logging configuration. The user's QT_LOGGING_RULES still wins.
void keepConsoleTextOn() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true")); }

}  // namespace

int main(int argc, char** argv) {
  keepFailedWritesFromEndingTheRun();
  keepStandardDescriptorsTaken();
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
