// Runs the real program as a process and compares what it prints on stderr.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine_runner.h"
#include "order870_builder.h"
#include "rbf_builder.h"

namespace {

struct Run {
  bool finished = false;  // ended before the time limit
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QStringList lines;  // stderr, one entry per line, without the final newline
};

// How runBytes starts the program.
struct Spawn {
  enum Streams {
    ErrorToFile,  // stderr read back into Run::lines
    AllClosed,    // descriptors 0 to 2 closed
    IntoLeftPipe  // stdout and stderr into a pipe whose reader has gone
  };
  QByteArray program;  // empty: the program under test
  QString locale = QStringLiteral("C.UTF-8");
  Streams streams = ErrorToFile;
  size_t fileSizeLimit = 0;  // 0: none
  int signalNumber = 0;        // set: this signal at its default action and unblocked, or ignored as below
  bool signalIgnored = false;  // signalNumber comes ignored, as under nohup
  std::function<void(pid_t)> whileRunning;  // called once the program started, before it is waited for
  bool inputWaits = false;     // standard input a pipe that is never written nor closed
  rlim_t descriptorLimit = 0;  // 0: none
  std::string hiddenDirectory;  // an empty tmpfs over it, in a mount namespace of the program's own
  bool ownProcessGroup = false;  // the program leads a process group, so that all it starts can be killed
  QStringList environment;       // "NAME=value" set over the usual environment
};

constexpr int noPrivateMount = 125;  // the program's exit status when hiddenDirectory cannot be hidden

const QString description = QStringLiteral(
    "\"Генератор отчетов. Он используется для преобразования данных измерений из исходного двоичного файла "
    "(*.rbf) в файл отчета в общедоступном формате.\"");
const QString specifyInput = QStringLiteral("\"Укажите имя исходного бинарного файла: -i *.rbf\"");
const QString specifyOutput = QStringLiteral("\"Укажите имя выходного файла: {-t *.txt} или {-p *.pdf}\"");
const QString specifyLanguage = QStringLiteral("\"Укажите язык выходного файла {-l en} или {-l ru}\"");
const QString errorsDetected = QStringLiteral("\"Были обнаружены ошибки\"");

QStringList consoleHelp() {
  return {
      QStringLiteral("quorix  -  ") + description,
      QString(),
      QStringLiteral("\"Использование\" :"),
      QString(),
      QStringLiteral("\"Спецификация\" :"),
      QStringLiteral("\t-g \t \"Обязательный ключ для запуска в качестве консольного приложения.\""),
      QStringLiteral("\t-i \t \"Имя исходного бинарного файла.\""),
      QStringLiteral("\t-p \t \"Имя выходного pdf файла.\""),
      QStringLiteral("\t-t \t \"Имя выходного txt файла.\""),
      QStringLiteral("\t-l \t \"Язык выходного файла. Варианты: en - Английский, ru - Русский.\""),
      QStringLiteral("\t-v \t \"Узнать версию.\""),
      QStringLiteral("\t-h \t \"Вывести help-сообщение.\""),
      QString(),
      QStringLiteral("\"Пример\" :"),
      QStringLiteral("\t \"Преобразовать в pdf формат\" :"),
      QStringLiteral("\t    quorix -g -i *.rbf -p *.pdf -l ru"),
      QString(),
      QStringLiteral("\t \"Преобразовать в txt формат\" :"),
      QStringLiteral("\t    quorix -g -i *.rbf -t *.txt -l ru"),
      QString(),
      QStringLiteral("\t ..."),
      QStringLiteral("\t    quorix -g -v"),
      QStringLiteral("\t    quorix -g [-h]"),
      QString(),
  };
}

QStringList windowHelp() {
  return {
      QStringLiteral("quorix  -  ") + description,
      QString(),
      QStringLiteral("\"Использование\" :"),
      QString(),
      QStringLiteral("\"Спецификация\" :"),
      QStringLiteral("\t-h \t \"Вывести help-сообщение.\""),
      QStringLiteral("\t-v \t \"Узнать версию.\""),
      QStringLiteral("\t-g \t \"Обязательный ключ для запуска в качестве консольного приложения.\""),
      QString(),
      QStringLiteral("\t ..."),
      QStringLiteral("\t    quorix  [-h] [--h]"),
      QStringLiteral("\t    quorix  -v"),
      QStringLiteral("\t    quorix"),
      QString(),
  };
}

QStringList versionLines() { return {description, QStringLiteral("\"версия\" :  \"1.0.1\"")}; }

}  // namespace

class ConsoleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void printsFixedTexts_data();
  void printsFixedTexts();
  void printsValidationMessages_data();
  void printsValidationMessages();

  void worksWithoutDisplayOrPlatform();
  void qtOptionsTakeTheirValues_data();
  void qtOptionsTakeTheirValues();
  void staysReadableUnderPlainLocale();
  void showsTextDespiteSystemLoggingRules();

  void successfulConversionPrintsNothing_data();
  void successfulConversionPrintsNothing();
  void languageValueSelectsReport();
  void pdfWinsOverTxt();
  void nonAsciiPaths();
  void failedConversionsReportErrors_data();
  void failedConversionsReportErrors();
  void logLevelValues_data();
  void logLevelValues();
  void infoLevelShowsEngineLog();

  void closedStandardStreamsStayOutOfReports();
  void pathsAreUsedByteForByte_data();
  void pathsAreUsedByteForByte();

  // The program in a deep directory, and a FIFO given as the source or an output.
  void deepProgramDirectoryGivesVersionAndTheReason();
  void fifoHoldsUpNoOtherConversion_data();
  void fifoHoldsUpNoOtherConversion();

  // Writes that fail, and a program directory whose name is not UTF-8.
  void failedWritesTakeTheErrorPath_data();
  void failedWritesTakeTheErrorPath();
  void programDirectoryInLegacyEncoding_data();
  void programDirectoryInLegacyEncoding();

  // Outputs that a reader takes.
  void standardOutputTakesTheReport_data();
  void standardOutputTakesTheReport();

  // A conversion interrupted while its support files exist.
  void interruptedConversionLeavesNoSupportFiles_data();
  void interruptedConversionLeavesNoSupportFiles();

  void signalWhileTheGuardChangesHandlersEndsTheRun();

  // A chart that PLplot cannot draw.
  void undrawableChartFailsOnlyThePdf_data();
  void undrawableChartFailsOnlyThePdf();

 private:
  Run run(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs = 120000) const;
  Run run(const QStringList& arguments) const { return run(arguments, baseEnvironment()); }
  QProcessEnvironment baseEnvironment() const;
  QProcessEnvironment noDisplayEnvironment() const;
  QString writeMeasurement(const QString& name) const;
  void checkQuietSuccess(const Run& result) const;
  Run runBytes(const QByteArrayList& arguments, const QString& locale, bool closeStandardStreams) const;
  Run runBytes(const QByteArrayList& arguments, const Spawn& how) const;
  QByteArray copyProgram(const QByteArray& directory) const;
  QByteArray plainReport(const QString& source, const QString& key, const QString& language) const;

  QString program;
  QTemporaryDir runtimeDir;
  QTemporaryDir workDir;
};

void ConsoleTest::initTestCase() {
  program = QString::fromLocal8Bit(qgetenv("QUORIX_PROGRAM"));
  QVERIFY2(QFile::exists(program), "QUORIX_PROGRAM must name the built program");
  QVERIFY(runtimeDir.isValid());
  QVERIFY(workDir.isValid());
  QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// QTemporaryDir cannot remove the names that are no valid UTF-8, which some tests write: the
// work directory goes by its bytes.
void ConsoleTest::cleanupTestCase() {
  std::error_code error;
  std::filesystem::remove_all(QFile::encodeName(workDir.path()).toStdString(), error);
  QVERIFY2(!error, qPrintable(QString::fromStdString(error.message())));
}

QProcessEnvironment ConsoleTest::baseEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return environment;
}

QProcessEnvironment ConsoleTest::noDisplayEnvironment() const {
  QProcessEnvironment environment = baseEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(QLatin1String(name));
  return environment;
}

Run ConsoleTest::run(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs) const {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Run result;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.finished = true;
  result.exitCode = process.exitCode();
  result.exitStatus = process.exitStatus();
  QString text = QString::fromUtf8(process.readAllStandardError());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if (!text.isEmpty()) result.lines = text.split(QLatin1Char('\n'));
  return result;
}

QString ConsoleTest::writeMeasurement(const QString& name) const {
  const QString path = workDir.filePath(name);
  fixture::write_file(path.toStdString(), fixture::rbf_file{}.build());
  return path;
}

void ConsoleTest::checkQuietSuccess(const Run& result) const {
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  QCOMPARE(result.lines, QStringList());
}

void ConsoleTest::printsFixedTexts_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("-g alone") << QStringList{"-g"} << consoleHelp();
  QTest::newRow("-g -h") << QStringList{"-g", "-h"} << consoleHelp();
  QTest::newRow("-g --h") << QStringList{"-g", "--h"} << consoleHelp();
  QTest::newRow("help after other keys") << QStringList{"-g", "-i", "a.rbf", "-p", "a.pdf", "-l", "ru", "-h"}
                                         << consoleHelp();
  QTest::newRow("-g -v") << QStringList{"-g", "-v"} << versionLines();
  QTest::newRow("-g -v -h: version first") << QStringList{"-g", "-v", "-h"} << versionLines();
  QTest::newRow("-v as the value of -i") << QStringList{"-g", "-i", "-v"} << versionLines();
  QTest::newRow("-h") << QStringList{"-h"} << windowHelp();
  QTest::newRow("--h") << QStringList{"--h"} << windowHelp();
  QTest::newRow("-h --h") << QStringList{"-h", "--h"} << windowHelp();
  QTest::newRow("-h -v: help first") << QStringList{"-h", "-v"} << windowHelp();
  QTest::newRow("-v") << QStringList{"-v"} << versionLines();
  QTest::newRow("-G is no console key") << QStringList{"-G", "-h"} << windowHelp();
  QTest::newRow("-gx is no console key") << QStringList{"-gx", "--h"} << windowHelp();
  QTest::newRow("--g is no console key") << QStringList{"--g", "-h"} << windowHelp();
}

void ConsoleTest::printsFixedTexts() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, expected);
  const Run result = run(arguments);
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  QCOMPARE(result.lines, expected);
}

void ConsoleTest::printsValidationMessages_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("expected");
  QTest::newRow("stray argument") << QStringList{"-g", "stray"} << specifyInput;
  QTest::newRow("-i last") << QStringList{"-g", "-i"} << specifyInput;
  QTest::newRow("-i empty") << QStringList{"-g", "-i", "", "-p", "a.pdf", "-l", "en"} << specifyInput;
  QTest::newRow("only -x") << QStringList{"-g", "-x", "3"} << specifyInput;
  QTest::newRow("no output") << QStringList{"-g", "-i", "a.rbf"} << specifyOutput;
  QTest::newRow("-t last") << QStringList{"-g", "-i", "a.rbf", "-t"} << specifyOutput;
  QTest::newRow("-p and -t empty") << QStringList{"-g", "-i", "a.rbf", "-p", "", "-t", ""} << specifyOutput;
  QTest::newRow("no language") << QStringList{"-g", "-i", "a.rbf", "-p", "a.pdf"} << specifyLanguage;
  QTest::newRow("-l last") << QStringList{"-g", "-i", "a.rbf", "-t", "a.txt", "-l"} << specifyLanguage;
  QTest::newRow("-l empty") << QStringList{"-g", "-i", "a.rbf", "-t", "a.txt", "-l", ""} << specifyLanguage;
  QTest::newRow("-g not first") << QStringList{"-i", "a.rbf", "-g"} << specifyOutput;
}

void ConsoleTest::printsValidationMessages() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, expected);
  const Run result = run(arguments);
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  QCOMPARE(result.lines, QStringList{expected});
}

void ConsoleTest::worksWithoutDisplayOrPlatform() {
  const QProcessEnvironment environment = noDisplayEnvironment();
  const Run console = run({"-g"}, environment);
  QCOMPARE(console.exitCode, 0);
  QCOMPARE(console.lines, consoleHelp());
  const Run help = run({"-h"}, environment);
  QCOMPARE(help.exitCode, 0);
  QCOMPARE(help.lines, windowHelp());
  const Run version = run({"-v"}, environment);
  QCOMPARE(version.lines, versionLines());
}

// Qt takes its own options, with the argument after them, before the program looks for its keys.
// Without a display every call ends: with the text its keys ask for, or with Qt's own message
// when only the window is left.
void ConsoleTest::qtOptionsTakeTheirValues_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("expected");  // empty: the window, which finds no display
  QTest::addColumn<QString>("qtNotice");      // what Qt says first about a value it took
  const QStringList window;
  QTest::newRow("-style -v") << QStringList{"-style", "-v"} << window << QString();
  QTest::newRow("--style -v") << QStringList{"--style", "-v"} << window << QString();
  QTest::newRow("-stylesheet -h") << QStringList{"-stylesheet", "-h"} << window << QString();
  QTest::newRow("-platformtheme -g") << QStringList{"-platformtheme", "-g"} << window << QString();
  QTest::newRow("-session --h") << QStringList{"-session", "--h"} << window << QString();
  QTest::newRow("-qwindowtitle -v") << QStringList{"-qwindowtitle", "-v"} << window << QString();
  QTest::newRow("-plugin -v") << QStringList{"-plugin", "-v"} << window << QString();
  QTest::newRow("-qmljsdebugger -v") << QStringList{"-qmljsdebugger", "-v"} << window << QString();
  QTest::newRow("-i -style -v") << QStringList{"-i", "-style", "-v"} << window << QString();
  // The platform options are taken first, so -plugin is left alone and takes nothing.
  QTest::newRow("-plugin -platformtheme -v") << QStringList{"-plugin", "-platformtheme", "-v"} << window << QString();
  QTest::newRow("-style fusion -v") << QStringList{"-style", "fusion", "-v"} << versionLines() << QString();
  QTest::newRow("-style=fusion -v") << QStringList{"-style=fusion", "-v"} << versionLines() << QString();
  QTest::newRow("-v -style") << QStringList{"-v", "-style"} << versionLines() << QString();
  // -style is taken before -stylesheet, so it takes "-stylesheet" and -h stays a key.
  QTest::newRow("-style -stylesheet -h") << QStringList{"-style", "-stylesheet", "-h"} << windowHelp()
                                         << "invalid style override '-stylesheet'";
  QTest::newRow("---style -v") << QStringList{"---style", "-v"} << versionLines() << QString();
  // Only the xcb platform takes a value after -display; offscreen leaves -v a key.
  QTest::newRow("-display -v") << QStringList{"-display", "-v"} << versionLines() << QString();
  QTest::newRow("-g -style -h") << QStringList{"-g", "-style", "-h"} << consoleHelp()
                                << "invalid style override '-h'";
}

void ConsoleTest::qtOptionsTakeTheirValues() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, expected);
  QFETCH(QString, qtNotice);
  const Run result = run(arguments, noDisplayEnvironment(), 60000);
  QVERIFY2(result.finished, "still running after a minute");
  if (expected.isEmpty()) {
    QVERIFY(result.exitStatus == QProcess::CrashExit || result.exitCode != 0);
    QVERIFY2(!result.lines.filter(QStringLiteral("could not connect to display")).isEmpty(),
             qPrintable(result.lines.join('\n')));
    QVERIFY(!result.lines.contains(versionLines().last()));
    return;
  }
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  const int noticeLines = int(result.lines.size() - expected.size());
  QCOMPARE(result.lines.mid(noticeLines), expected);
  const QStringList notice = result.lines.mid(0, noticeLines);
  if (qtNotice.isEmpty())
    QCOMPARE(notice, QStringList());
  else
    QVERIFY2(!notice.filter(qtNotice).isEmpty(), qPrintable(notice.join('\n')));
}

void ConsoleTest::staysReadableUnderPlainLocale() {
  QProcessEnvironment environment = baseEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  environment.remove(QStringLiteral("LANG"));
  QCOMPARE(run({"-g"}, environment).lines, consoleHelp());
  QCOMPARE(run({"-g", "stray"}, environment).lines, QStringList{specifyInput});
}

// A system-wide qtlogging.ini that silences debug messages must not silence the console.
void ConsoleTest::showsTextDespiteSystemLoggingRules() {
  QTemporaryDir configDir;
  QVERIFY(QDir(configDir.path()).mkpath(QStringLiteral("QtProject")));
  QFile rules(configDir.filePath(QStringLiteral("QtProject/qtlogging.ini")));
  QVERIFY(rules.open(QIODevice::WriteOnly));
  rules.write("[Rules]\n*.debug=false\n");
  rules.close();
  QProcessEnvironment environment = baseEnvironment();
  environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDir.path());
  environment.remove(QStringLiteral("QT_LOGGING_RULES"));
  QCOMPARE(run({"-g", "stray"}, environment).lines, QStringList{specifyInput});
}

void ConsoleTest::successfulConversionPrintsNothing_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("start");
  QTest::newRow("pdf") << "-p" << "report.pdf" << QByteArray("%PDF");
  QTest::newRow("txt") << "-t" << "report.txt" << QByteArray();
}

void ConsoleTest::successfulConversionPrintsNothing() {
  QFETCH(QString, key);
  QFETCH(QString, name);
  QFETCH(QByteArray, start);
  const QString source = writeMeasurement("good.rbf");
  const QString output = workDir.filePath(name);
  QFile::remove(output);
  checkQuietSuccess(run({"-g", "-i", source, key, output, "-l", "ru"}));
  QFile report(output);
  QVERIFY(report.open(QIODevice::ReadOnly));
  const QByteArray content = report.readAll();
  QVERIFY(!content.isEmpty());
  QVERIFY(content.startsWith(start));
}

// Only "ru" selects Russian; every other value gives the English report.
void ConsoleTest::languageValueSelectsReport() {
  const QString source = writeMeasurement("language.rbf");
  QMap<QString, QByteArray> reports;
  for (const QString& language : QStringList{"ru", "RU", "en", "de"}) {
    const QString output = workDir.filePath(QStringLiteral("language_%1.txt").arg(language));
    checkQuietSuccess(run({"-g", "-i", source, "-t", output, "-l", language}));
    QFile report(output);
    QVERIFY2(report.open(QIODevice::ReadOnly), qPrintable(language));
    reports.insert(language, report.readAll());
  }
  QVERIFY(!reports["en"].isEmpty());
  QCOMPARE(reports["RU"], reports["en"]);
  QCOMPARE(reports["de"], reports["en"]);
  QVERIFY(reports["ru"] != reports["en"]);
}

void ConsoleTest::pdfWinsOverTxt() {
  const QString source = writeMeasurement("both.rbf");
  const QString pdf = workDir.filePath("both.pdf");
  const QString txt = workDir.filePath("both.txt");
  checkQuietSuccess(run({"-g", "-i", source, "-t", txt, "-p", pdf, "-l", "en"}));
  QVERIFY(QFile::exists(pdf));
  QVERIFY(!QFile::exists(txt));
}

void ConsoleTest::nonAsciiPaths() {
  QVERIFY(QDir(workDir.path()).mkpath(QStringLiteral("измерения")));
  const QString source = writeMeasurement(QStringLiteral("измерения/прогон №1.rbf"));
  const QString output = workDir.filePath(QStringLiteral("измерения/отчёт.txt"));
  checkQuietSuccess(run({"-g", "-i", source, "-t", output, "-l", "ru"}));
  QVERIFY(QFile::exists(output));
}

void ConsoleTest::failedConversionsReportErrors_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("output");
  const QString good = writeMeasurement("for_failures.rbf");
  const QString longName = QString(300, QLatin1Char('a'));
  QTest::newRow("missing source") << workDir.filePath("missing.rbf") << workDir.filePath("missing.pdf");
  QTest::newRow("-i followed by -p") << "-p" << workDir.filePath("dash.pdf");
  QTest::newRow("source of 300 bytes") << workDir.filePath(longName) << workDir.filePath("long.pdf");
  QTest::newRow("output of 300 bytes") << good << workDir.filePath(longName + ".pdf");
  QTest::newRow("output directory missing") << good << workDir.filePath("no/such/dir/out.pdf");
}

void ConsoleTest::failedConversionsReportErrors() {
  QFETCH(QString, source);
  QFETCH(QString, output);
  const Run result = run({"-g", "-i", source, "-p", output, "-l", "en"});
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  QCOMPARE(result.lines, QStringList{errorsDetected});
  QVERIFY(!QFile::exists(output));
}

// A missing source makes the engine log an error, so whether a level was accepted shows on stderr.
void ConsoleTest::logLevelValues_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("4") << "4" << true;
  QTest::newRow("+4") << "+4" << true;
  QTest::newRow("0") << "0" << true;
  QTest::newRow("-1") << "-1" << false;
  QTest::newRow("abc") << "abc" << false;
  QTest::newRow("0x4") << "0x4" << false;
  QTest::newRow("4000000000") << "4000000000" << false;
}

void ConsoleTest::logLevelValues() {
  QFETCH(QString, value);
  QFETCH(bool, accepted);
  const Run result =
      run({"-g", "-x", value, "-i", workDir.filePath("absent.rbf"), "-t", workDir.filePath("absent.txt"), "-l", "en"});
  QCOMPARE(result.exitCode, 0);
  QVERIFY(!result.lines.isEmpty());
  QCOMPARE(result.lines.last(), errorsDetected);
  const QStringList log = result.lines.mid(0, result.lines.size() - 1);
  if (!accepted) {
    QCOMPARE(log, QStringList());
    return;
  }
  QVERIFY(!log.filter(QStringLiteral("ERROR")).isEmpty());
  if (value == "0") QVERIFY(!log.filter(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (TRACE|DEBUG)"))).isEmpty());
}

void ConsoleTest::infoLevelShowsEngineLog() {
  const QString source = writeMeasurement("logged.rbf");
  const QString output = workDir.filePath("logged.txt");
  const Run result = run({"-g", "-x", "2", "-i", source, "-t", output, "-l", "en"});
  QCOMPARE(result.exitCode, 0);
  QVERIFY(QFile::exists(output));
  QVERIFY(!result.lines.contains(errorsDetected));
  const QRegularExpression logLine(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d (INFO |WARN |ERROR|FATAL) "));
  QVERIFY(!result.lines.isEmpty());
  QCOMPARE(result.lines.filter(logLine).size(), result.lines.size());
  QVERIFY(!result.lines.filter(QStringLiteral("INFO ")).isEmpty());
}

// ---- Standard streams and path bytes ----

namespace {

// Reads a file named by its bytes; QFile would take a decoded name.
QByteArray contentOf(const QByteArray& path) {
  QByteArray content;
  if (FILE* file = std::fopen(path.constData(), "rb")) {
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) content.append(buffer, int(count));
    std::fclose(file);
  }
  return content;
}

// The names in a directory as the file system holds them; QDir would decode them.
QByteArrayList entryBytes(const QByteArray& directory) {
  QByteArrayList names;
  if (DIR* stream = opendir(directory.constData())) {
    while (const dirent* entry = readdir(stream)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names << name;
    }
    closedir(stream);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

Run ConsoleTest::runBytes(const QByteArrayList& arguments, const QString& locale, bool closeStandardStreams) const {
  Spawn how;
  how.locale = locale;
  how.streams = closeStandardStreams ? Spawn::AllClosed : Spawn::ErrorToFile;
  return runBytes(arguments, how);
}

// QProcess takes its arguments as text and keeps the standard streams open, so these runs are
// started directly; stderr goes to a file, so a talkative child cannot block on a full pipe.
// The program gets SIGPIPE and SIGXFSZ at their default actions, as a shell passes them on.
Run ConsoleTest::runBytes(const QByteArrayList& arguments, const Spawn& how) const {
  QProcessEnvironment environment = baseEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), how.locale);
  for (const QString& variable : how.environment)
    environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
  std::vector<std::string> argv{(how.program.isEmpty() ? QFile::encodeName(program) : how.program).toStdString()};
  for (const QByteArray& argument : arguments) argv.push_back(argument.toStdString());
  std::vector<std::string> envp;
  for (const QString& variable : environment.toStringList()) envp.push_back(variable.toLocal8Bit().toStdString());

  const QByteArray errorFile = QFile::encodeName(workDir.filePath(QStringLiteral("spawned.stderr")));
  int pipeEnds[2] = {-1, -1};
  if (how.streams == Spawn::IntoLeftPipe) {
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return Run();
    close(pipeEnds[0]);  // the reader leaves before the program starts
  }
  const auto prepare = [&]() -> int {
    switch (how.streams) {
      case Spawn::ErrorToFile: {
        const int error = open(errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (error < 0 || dup2(error, STDERR_FILENO) < 0) return 126;
        close(error);
        break;
      }
      case Spawn::AllClosed:
        for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) close(descriptor);
        break;
      case Spawn::IntoLeftPipe:
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0 || dup2(pipeEnds[1], STDERR_FILENO) < 0) return 126;
        break;
    }
    if (how.ownProcessGroup && setpgid(0, 0) != 0) return 126;
    if (how.fileSizeLimit > 0) fixture::limit_file_size(how.fileSizeLimit);
    if (how.inputWaits && !fixture::waiting_standard_input()) return 126;
    if (!how.hiddenDirectory.empty() && !fixture::mount_private_tmpfs(how.hiddenDirectory)) return noPrivateMount;
    if (how.descriptorLimit > 0) {
      const rlimit limit{how.descriptorLimit, how.descriptorLimit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 126;
    }
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (how.signalNumber != 0) {
      signal(how.signalNumber, how.signalIgnored ? SIG_IGN : SIG_DFL);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, how.signalNumber);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
    return 0;
  };
  const pid_t child = fixture::start_program(argv, envp, prepare, 120);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (child > 0 && how.whileRunning) how.whileRunning(child);
  int endingSignal = 0;
  const int code = fixture::wait_for_child(child, &endingSignal);
  Run result;
  if (code < 0 && (endingSignal == 0 || endingSignal == SIGALRM)) return result;  // not started, or too slow
  result.finished = true;
  result.exitStatus = code >= 0 ? QProcess::NormalExit : QProcess::CrashExit;
  result.exitCode = code >= 0 ? code : endingSignal;  // the signal, as QProcess gives it
  if (how.streams == Spawn::ErrorToFile) {
    QString text = QString::fromUtf8(contentOf(errorFile));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty()) result.lines = text.split(QLatin1Char('\n'));
  }
  return result;
}

// Started with descriptors 0 to 2 closed, the program must not let the first file it opens take
// one of them: the engine's log, on at the lowest level here, would go into the report.
void ConsoleTest::closedStandardStreamsStayOutOfReports() {
  const QString source = writeMeasurement("streams.rbf");
  const QString normal = workDir.filePath("streams_open.txt");
  const QString closed = workDir.filePath("streams_closed.txt");
  checkQuietSuccess(run({"-g", "-i", source, "-t", normal, "-l", "en"}));
  const Run result = runBytes({"-g", "-x", "0", "-i", QFile::encodeName(source), "-t", QFile::encodeName(closed),
                               "-l", "en"},
                              QStringLiteral("C.UTF-8"), true);
  QVERIFY2(result.finished, "still running after two minutes");
  QCOMPARE(result.exitStatus, QProcess::NormalExit);
  QCOMPARE(result.exitCode, 0);
  const QByteArray report = contentOf(QFile::encodeName(normal));
  QVERIFY(!report.isEmpty());
  QCOMPARE(contentOf(QFile::encodeName(closed)), report);
}

// A name that is no valid UTF-8 must reach the file system as typed, under any locale: a decoded
// and re-encoded name would be another file. The directory must hold exactly the files asked for.
void ConsoleTest::pathsAreUsedByteForByte_data() {
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArrayList>("before");  // arguments ahead of the keys
  QTest::addColumn<QString>("locale");
  for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("C")}) {
    const auto row = [&locale](const char* what) -> QTestData& {
      return QTest::newRow(qPrintable(locale + QStringLiteral(": ") + QLatin1String(what)));
    };
    row("-t, byte FE") << QByteArray("-t") << QByteArray("out\xfe") << QByteArrayList() << locale;
    row("-p, lone continuation byte") << QByteArray("-p") << QByteArray("out\x80") << QByteArrayList() << locale;
    row("-t, overlong slash") << QByteArray("-t") << QByteArray("out\xc0\xaf") << QByteArrayList() << locale;
    row("-i, byte FE") << QByteArray("-i") << QByteArray("in\xfe") << QByteArrayList() << locale;
    row("-i, KOI8-R text") << QByteArray("-i") << QByteArray("\xd2\xc1\xda") << QByteArrayList() << locale;
    // Qt removes its own options from the vector: the bytes must still be found at the key.
    row("-t after a Qt option") << QByteArray("-t") << QByteArray("out\xfe") << QByteArrayList{"-style", "fusion"}
                                << locale;
  }
}

void ConsoleTest::pathsAreUsedByteForByte() {
  QFETCH(QByteArray, key);
  QFETCH(QByteArray, name);
  QFETCH(QByteArrayList, before);
  QFETCH(QString, locale);
  QTemporaryDir dir(workDir.filePath(QStringLiteral("bytes-XXXXXX")));
  QVERIFY(dir.isValid());
  const QByteArray base = QFile::encodeName(dir.path()) + '/';
  const bool input = key == "-i";
  const QByteArray extension = key == "-p" ? ".pdf" : ".txt";
  const QByteArray sourceName = input ? name + ".rbf" : QByteArray("source.rbf");
  const QByteArray reportName = input ? QByteArray("report") + extension : name + extension;
  fixture::write_file((base + sourceName).toStdString(), fixture::rbf_file{}.build());

  QByteArrayList arguments = before;
  arguments << "-g" << "-i" << base + sourceName << (input ? QByteArray("-t") : key) << base + reportName << "-l"
            << "ru";
  const Run result = runBytes(arguments, locale, false);
  QVERIFY2(result.finished, "still running after two minutes");
  checkQuietSuccess(result);
  QByteArrayList expected{reportName, sourceName};
  std::sort(expected.begin(), expected.end());
  QCOMPARE(entryBytes(QFile::encodeName(dir.path())), expected);
  const QByteArray content = contentOf(base + reportName);
  QVERIFY(!content.isEmpty());
  if (key == "-p") QVERIFY(content.startsWith("%PDF"));
}

// A copy of the program in a directory of more than 259 bytes (no name longer
// than 254) still knows its version; its conversion says why it fails.
void ConsoleTest::deepProgramDirectoryGivesVersionAndTheReason() {
  QTemporaryDir deepRoot;
  QVERIFY(deepRoot.isValid());
  const QString deepDir = deepRoot.path() + QLatin1Char('/') + QString(150, QLatin1Char('q')) + QLatin1Char('/') +
                          QString(150, QLatin1Char('r'));
  QVERIFY(deepDir.toUtf8().size() >= 260);
  const QByteArray copy = copyProgram(QFile::encodeName(deepDir));
  QVERIFY(!copy.isEmpty());
  QScopedValueRollback<QString> useCopy(program, QFile::decodeName(copy));

  for (const QStringList& arguments : {QStringList{"-v"}, QStringList{"-g", "-v"}}) {
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines, versionLines());
  }
  const QString output = workDir.filePath(QStringLiteral("deep.pdf"));
  const Run result = run({"-g", "-x", "4", "-i", writeMeasurement("deep.rbf"), "-p", output, "-l", "en"});
  QCOMPARE(result.exitCode, 0);
  const QRegularExpression reason(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d ERROR rbf\\.cpp:\\d+: Could not create ") +
                                  QRegularExpression::escape(deepDir + QStringLiteral("/cmap0_default.pal")) +
                                  QLatin1Char('$'));
  QCOMPARE(result.lines.size(), 2);
  QVERIFY2(reason.match(result.lines[0]).hasMatch(), qPrintable(result.lines[0]));
  QCOMPARE(result.lines[1], errorsDetected);
  QVERIFY(!QFile::exists(output));
  QCOMPARE(QDir(deepDir).entryList(QDir::Files), QStringList{"quorix"});
}

namespace {

// A copy of `program` in `directory`, made with the directories above it; the copy's path,
// empty on failure. The file system takes the bytes; QFile would take a decoded name.
QByteArray copyProgramTo(const QString& program, const QByteArray& directory) {
  const QByteArray copy = directory + "/quorix";
  std::error_code error;
  std::filesystem::create_directories(directory.toStdString(), error);
  if (!error) std::filesystem::copy_file(QFile::encodeName(program).toStdString(), copy.toStdString(), error);
  return error ? QByteArray() : copy;
}

// A copy of the program alone in a temporary directory, so that what a run leaves there shows.
struct LoneProgram {
  explicit LoneProgram(const QString& program) : path(copyProgramTo(program, directory)) {}
  fixture::temp_dir dir;
  const QByteArray directory = QByteArray::fromStdString(dir.path());
  const QByteArray path;  // empty when the copy failed
};

}  // namespace

QByteArray ConsoleTest::copyProgram(const QByteArray& directory) const { return copyProgramTo(program, directory); }

// A FIFO as the source, or as an output that nobody reads, is refused at once
// instead of holding the program directory's lock: a conversion started beside
// it finishes. The refused source makes no report; nothing of a report reaches
// the refused output. The program is a copy in a directory of its own, so that
// what the failed run leaves there shows.
void ConsoleTest::fifoHoldsUpNoOtherConversion_data() {
  QTest::addColumn<QString>("key");  // where the FIFO is given
  QTest::newRow("source") << "-i";
  QTest::newRow("txt") << "-t";
  QTest::newRow("pdf") << "-p";
}

void ConsoleTest::fifoHoldsUpNoOtherConversion() {
  QFETCH(QString, key);
  const LoneProgram lone(program);
  QVERIFY(!lone.path.isEmpty());
  QScopedValueRollback<QString> useCopy(program, QFile::decodeName(lone.path));

  const QString fifo = workDir.filePath(QStringLiteral("fifo%1").arg(key));
  QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  // What is written into a FIFO goes when its last user closes it. A write end
  // kept here keeps it for the check, and the program still finds no reader.
  const QByteArray fifoName = QFile::encodeName(fifo);
  int keptWriter = -1;
  const auto closeKept = qScopeGuard([&keptWriter] {
    if (keptWriter >= 0) close(keptWriter);
  });
  if (key != "-i") {
    const int both = open(fifoName.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (both >= 0) {
      keptWriter = open(fifoName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      close(both);
    }
    QVERIFY(keptWriter >= 0);
  }
  const QString report = workDir.filePath(QStringLiteral("fifo.txt"));
  QFile::remove(report);
  const QStringList arguments = key == "-i"
                                    ? QStringList{"-g", "-i", fifo, "-t", report, "-l", "en"}
                                    : QStringList{"-g", "-i", writeMeasurement("to_fifo.rbf"), key, fifo, "-l", "en"};
  QProcess first;
  first.setProcessEnvironment(baseEnvironment());
  first.start(program, arguments);
  QVERIFY(first.waitForStarted());
  const QString output = workDir.filePath(QStringLiteral("beside_fifo.txt"));
  QFile::remove(output);
  checkQuietSuccess(run({"-g", "-i", writeMeasurement("beside_fifo.rbf"), "-t", output, "-l", "en"}, baseEnvironment(),
                        60000));
  QVERIFY(QFile::exists(output));
  QVERIFY2(first.waitForFinished(60000), "the conversion with the FIFO hangs");
  QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  QCOMPARE(first.exitCode(), 0);
  QCOMPARE(QString::fromUtf8(first.readAllStandardError()).trimmed(), errorsDetected);
  if (key == "-i") {
    QVERIFY(!QFile::exists(report));
  } else {
    const int reader = open(fifoName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    close(keptWriter);
    keptWriter = -1;
    QByteArray written;
    char chunk[4096];
    for (ssize_t count; (count = read(reader, chunk, sizeof chunk)) > 0;) written.append(chunk, int(count));
    close(reader);
    QCOMPARE(written, QByteArray());
  }
  QCOMPARE(entryBytes(lone.directory), QByteArrayList{"quorix"});
  struct stat status;
  QVERIFY(lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
}

// The report of a quiet run of the program in its own directory; empty when the run failed.
QByteArray ConsoleTest::plainReport(const QString& source, const QString& key, const QString& language) const {
  const QString output = workDir.filePath(QStringLiteral("plain") + (key == "-p" ? ".pdf" : ".txt"));
  QFile::remove(output);
  const Run result = run({"-g", "-i", source, key, output, "-l", language});
  return result.exitCode == 0 && result.lines.isEmpty() ? contentOf(QFile::encodeName(output)) : QByteArray();
}

// A reader that leaves the pipe at once costs the log, not the report. A file size limit below
// the report fails the run with the failure line (the support files are larger still, so "preinit"
// is where it stops). Either way the program's directory keeps no support file.
void ConsoleTest::failedWritesTakeTheErrorPath_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<bool>("pipe");  // true: into a left pipe; false: under a file size limit
  QTest::newRow("pipe left, txt") << "-t" << true;
  QTest::newRow("pipe left, pdf") << "-p" << true;
  QTest::newRow("size limit, txt") << "-t" << false;
  QTest::newRow("size limit, pdf") << "-p" << false;
}

void ConsoleTest::failedWritesTakeTheErrorPath() {
  QFETCH(QString, key);
  QFETCH(bool, pipe);
  const QString source = writeMeasurement(QStringLiteral("writes.rbf"));
  const QByteArray reference = plainReport(source, key, QStringLiteral("en"));
  QVERIFY(!reference.isEmpty());
  const LoneProgram lone(program);
  QVERIFY(!lone.path.isEmpty());
  Spawn how;
  how.program = lone.path;
  const QString report = workDir.filePath(QStringLiteral("writes") + (key == "-p" ? ".pdf" : ".txt"));
  QFile::remove(report);
  QByteArrayList arguments{"-g", "-i", QFile::encodeName(source), key.toLatin1(), QFile::encodeName(report),
                           "-l", "en"};
  if (pipe) {
    how.streams = Spawn::IntoLeftPipe;
    arguments << "-x" << "0";  // a log line for every step
  } else {
    how.fileSizeLimit = size_t(reference.size()) / 2;
  }

  const Run result = runBytes(arguments, how);
  QVERIFY2(result.finished, "still running after two minutes");
  QVERIFY2(result.exitStatus == QProcess::NormalExit,
           qPrintable(QStringLiteral("ended by signal %1").arg(result.exitCode)));
  QCOMPARE(result.exitCode, 0);
  QCOMPARE(entryBytes(lone.directory), QByteArrayList{"quorix"});
  if (pipe) {
    QCOMPARE(contentOf(QFile::encodeName(report)), reference);
  } else {
    QCOMPARE(result.lines, QStringList{errorsDetected});
    QVERIFY(!QFile::exists(report));
  }
}

// The program in /opt/<"Программы" in CP1251>/bin converts under any locale: its support files
// go to the directory's bytes, not to a decoded name that names no directory.
void ConsoleTest::programDirectoryInLegacyEncoding_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("key");
  for (const QString& locale : {QStringLiteral("C.UTF-8"), QStringLiteral("C")}) {
    for (const QString& key : {QStringLiteral("-t"), QStringLiteral("-p")})
      QTest::newRow(qPrintable(locale + QStringLiteral(", ") + key)) << locale << key;
  }
}

void ConsoleTest::programDirectoryInLegacyEncoding() {
  QFETCH(QString, locale);
  QFETCH(QString, key);
  const QString source = writeMeasurement(QStringLiteral("legacy.rbf"));
  const QByteArray reference = plainReport(source, key, QStringLiteral("ru"));
  QVERIFY(!reference.isEmpty());
  fixture::temp_dir root;
  const QByteArray directory = QByteArray::fromStdString(root.path()) + "/opt/\xcf\xf0\xee\xe3\xf0\xe0\xec\xec\xfb/bin";
  Spawn how;
  how.program = copyProgram(directory);
  QVERIFY(!how.program.isEmpty());
  how.locale = locale;
  const QString report = workDir.filePath(QStringLiteral("legacy") + (key == "-p" ? ".pdf" : ".txt"));
  QFile::remove(report);

  // With the error level on, a support file that could not be written names itself.
  const Run result = runBytes(
      {"-g", "-x", "4", "-i", QFile::encodeName(source), key.toLatin1(), QFile::encodeName(report), "-l", "ru"}, how);
  QVERIFY2(result.finished, "still running after two minutes");
  checkQuietSuccess(result);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(contentOf(QFile::encodeName(report)), reference);
  QCOMPARE(entryBytes(directory), QByteArrayList{"quorix"});
}

// /dev/stdout as the output: the pipe or file that it names gets the report,
// byte for byte what a file named as the output gets.
void ConsoleTest::standardOutputTakesTheReport_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<bool>("intoFile");  // stdout is a file; otherwise the pipe this test reads
  QTest::newRow("txt into a pipe") << "-t" << false;
  QTest::newRow("pdf into a pipe") << "-p" << false;
  QTest::newRow("pdf into a file") << "-p" << true;
}

void ConsoleTest::standardOutputTakesTheReport() {
  QFETCH(QString, key);
  QFETCH(bool, intoFile);
  const QString source = writeMeasurement("to_stdout.rbf");
  const QString named = workDir.filePath(key == "-p" ? QStringLiteral("named.pdf") : QStringLiteral("named.txt"));
  checkQuietSuccess(run({"-g", "-i", source, key, named, "-l", "ru"}));
  const QByteArray report = contentOf(QFile::encodeName(named));
  QVERIFY(!report.isEmpty());

  const QString stdoutFile = workDir.filePath(QStringLiteral("stdout.bin"));
  QFile::remove(stdoutFile);
  QProcess process;
  process.setProcessEnvironment(baseEnvironment());
  if (intoFile) process.setStandardOutputFile(stdoutFile);
  process.start(program, {"-g", "-i", source, key, "/dev/stdout", "-l", "ru"});
  QVERIFY2(process.waitForFinished(60000), "still running after a minute");
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QCOMPARE(process.readAllStandardError(), QByteArray());
  QCOMPARE(intoFile ? contentOf(QFile::encodeName(stdoutFile)) : process.readAllStandardOutput(), report);
}

// ---- Interrupted conversions ----

namespace {

const QByteArrayList programWithSupportFiles{"cmap0_default.pal",  "cmap1_default.pal",    "plxtnd5.fnt", "quorix",
                                             "terminess_bold.ttf", "terminess_normal.ttf"};

// Bytes waiting in the pipe that `reader` reads; -1 when that cannot be told.
int bytesWaiting(int reader) {
  int count = 0;
  return ioctl(reader, FIONREAD, &count) == 0 ? count : -1;
}

// True when the process `child` has `signalNumber` ignored, as its status in /proc tells.
bool ignoredBy(pid_t child, int signalNumber) {
  QFile status(QStringLiteral("/proc/%1/status").arg(child));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigIgn:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
  }
  return false;
}

// True once `ready` holds, false when it still does not at the deadline.
bool waitFor(const std::function<bool()>& ready, QDeadlineTimer deadline) {
  while (!ready()) {
    if (deadline.hasExpired()) return false;
    usleep(5000);
  }
  return true;
}

// Everything the non-blocking `reader` gets until the writer closes, or until the deadline.
QByteArray readToEnd(int reader, QDeadlineTimer deadline) {
  QByteArray content;
  while (!deadline.hasExpired()) {
    pollfd wanted{reader, POLLIN, 0};
    if (poll(&wanted, 1, int(std::min<qint64>(deadline.remainingTime(), 1000))) < 0 && errno != EINTR) break;
    char buffer[4096];
    const ssize_t count = read(reader, buffer, sizeof buffer);
    if (count == 0) break;
    if (count > 0) content.append(buffer, int(count));
  }
  return content;
}

}  // namespace

// SIGINT, SIGTERM or SIGHUP while the support files exist: the program takes them along and ends
// by the signal, so that a shell sees the interrupt. The run is held there by an output FIFO whose
// reader reads nothing, its pipe smaller than the report. A hangup that comes ignored, as under
// nohup, stays ignored: the run finishes as a plain one.
void ConsoleTest::interruptedConversionLeavesNoSupportFiles_data() {
  QTest::addColumn<int>("signalNumber");
  QTest::addColumn<bool>("ignored");
  QTest::addColumn<QString>("key");
  for (const char* key : {"-t", "-p"}) {
    QTest::addRow("SIGINT, %s", key) << SIGINT << false << key;
    QTest::addRow("SIGTERM, %s", key) << SIGTERM << false << key;
    QTest::addRow("SIGHUP, %s", key) << SIGHUP << false << key;
    QTest::addRow("SIGHUP ignored, %s", key) << SIGHUP << true << key;
  }
}

void ConsoleTest::interruptedConversionLeavesNoSupportFiles() {
  QFETCH(int, signalNumber);
  QFETCH(bool, ignored);
  QFETCH(QString, key);
  // All ten services: a report several times the pipe's size, TXT too.
  fixture::order870_section services;
  services.service_count = 10;
  const QString source = workDir.filePath(QStringLiteral("interrupted.rbf"));
  fixture::write_file(source.toStdString(), fixture::order870_file(services).build());
  const QByteArray reference = plainReport(source, key, QStringLiteral("en"));
  QVERIFY(!reference.isEmpty());
  const LoneProgram lone(program);
  QVERIFY(!lone.path.isEmpty());
  Spawn how;
  how.program = lone.path;
  how.signalNumber = signalNumber;
  how.signalIgnored = ignored;

  fixture::temp_dir fifoDir;
  const QByteArray fifo = QByteArray::fromStdString(fifoDir.file("report"));
  QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
  const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY(reader >= 0);
  const int pipeSize = fcntl(reader, F_SETPIPE_SZ, 4096);
  if (pipeSize <= 0 || reference.size() <= pipeSize) close(reader);
  QVERIFY2(pipeSize > 0 && reference.size() > pipeSize, "the pipe does not shrink below the report");
  bool held = false;
  bool stayedIgnored = false;
  QByteArray received;
  how.whileRunning = [&](pid_t child) {
    // The report has begun to come and cannot all fit: the run stays with its support files.
    held = waitFor([&] { return bytesWaiting(reader) > 0 && entryBytes(lone.directory) == programWithSupportFiles; },
                   QDeadlineTimer(60000));
    if (!held) {
      kill(child, SIGKILL);
      return;
    }
    stayedIgnored = ignoredBy(child, signalNumber);
    kill(child, signalNumber);
    if (ignored) received = readToEnd(reader, QDeadlineTimer(60000));
  };
  const Run result = runBytes({"-g", "-i", QFile::encodeName(source), key.toLatin1(), fifo, "-l", "en"}, how);
  close(reader);
  QVERIFY2(held, "the report never began with the support files there");
  QVERIFY2(result.finished, "still running after two minutes");
  QCOMPARE(entryBytes(lone.directory), QByteArrayList{"quorix"});
  if (ignored) {
    QVERIFY2(stayedIgnored, "the run took over the ignored signal");
    checkQuietSuccess(result);
    QCOMPARE(received, reference);
  } else {
    QCOMPARE(result.exitStatus, QProcess::CrashExit);
    QCOMPARE(result.exitCode, signalNumber);
    QCOMPARE(result.lines, QStringList());
  }
}

// A signal that comes the moment a handler of the guard goes in or out: strace delivers SIGINT,
// SIGTERM or SIGHUP at the return of each rt_sigaction that sets one of them during a run. The
// run ends by that signal (or, past the last one, as a plain run) within seconds, leaves only the
// program, and the next conversion in the directory does not wait for a lock left held.
void ConsoleTest::signalWhileTheGuardChangesHandlersEndsTheRun() {
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  if (strace.isEmpty()) QSKIP("strace is not installed (scripts/install-deps installs it)");
  const QString source = writeMeasurement(QStringLiteral("guarded.rbf"));
  const QByteArray reference = plainReport(source, QStringLiteral("-t"), QStringLiteral("en"));
  QVERIFY(!reference.isEmpty());
  const LoneProgram lone(program);
  QVERIFY(!lone.path.isEmpty());
  const QByteArray report = QFile::encodeName(workDir.filePath(QStringLiteral("guarded.txt")));
  const QByteArray trace = QFile::encodeName(workDir.filePath(QStringLiteral("guarded.trace")));
  const QByteArrayList conversion{lone.path, "-g", "-i", QFile::encodeName(source), "-t", report, "-l", "en"};

  // The run in a process group of its own, killed whole when it outlives 20 s; under strace when
  // `tracing` names its options. The leak checker cannot work under a tracer.
  bool hung = false;
  const auto runWithin = [&](const QByteArrayList& tracing, int signalNumber) {
    Spawn how;
    how.program = tracing.isEmpty() ? lone.path : QFile::encodeName(strace);
    how.ownProcessGroup = true;
    how.signalNumber = signalNumber;
    how.environment << QStringLiteral("ASAN_OPTIONS=detect_leaks=0");
    how.whileRunning = [&](pid_t child) {
      siginfo_t info{};
      hung = !waitFor([&] { return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                                   info.si_pid == child; },
                      QDeadlineTimer(20000));
      if (hung) kill(-child, SIGKILL);
    };
    QFile::remove(QFile::decodeName(report));
    return runBytes(tracing.isEmpty() ? conversion.mid(1) : tracing + conversion, how);
  };

  const Run traced = runWithin({"-o", trace, "-e", "trace=rt_sigaction"}, SIGTERM);
  QVERIFY(!hung);
  checkQuietSuccess(traced);
  // Each line of the trace is one call; the guard's set SIGINT, SIGTERM or SIGHUP to something.
  QList<int> settings;
  const QByteArrayList calls = contentOf(trace).split('\n');
  const QRegularExpression setting(QStringLiteral("^rt_sigaction\\(SIG(INT|TERM|HUP), \\{"));
  for (int index = 0; index < calls.size(); ++index)
    if (setting.match(QString::fromLatin1(calls[index])).hasMatch()) settings << index + 1;
  QVERIFY2(settings.size() >= 6, "the trace shows fewer than three handlers going in and out");

  for (const int call : settings) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      const QString where = QStringLiteral("signal %1 at call %2: ").arg(signalNumber).arg(call);
      const QByteArray inject = "inject=rt_sigaction:signal=" + QByteArray::number(signalNumber) +
                                ":when=" + QByteArray::number(call);
      const Run result = runWithin({"-o", "/dev/null", "-e", "trace=rt_sigaction", "-e", inject}, signalNumber);
      QVERIFY2(!hung, qPrintable(where + "still running after 20 s"));
      QVERIFY2(result.finished, qPrintable(where + "not run"));
      const bool endedBySignal = result.exitStatus == QProcess::CrashExit && result.exitCode == signalNumber;
      const bool madeWhole = result.exitStatus == QProcess::NormalExit && result.exitCode == 0 &&
                             result.lines.isEmpty() && contentOf(report) == reference;
      QVERIFY2(endedBySignal || madeWhole,
               qPrintable(where + QStringLiteral("ended with %1 ").arg(result.exitCode) + result.lines.join('\n')));
      QVERIFY2(entryBytes(lone.directory) == QByteArrayList{"quorix"},
               qPrintable(where + QString::fromLatin1(entryBytes(lone.directory).join(' '))));
      const Run next = runWithin({}, SIGTERM);
      QVERIFY2(!hung, qPrintable(where + "the next conversion waits"));
      QVERIFY2(next.exitStatus == QProcess::NormalExit && next.exitCode == 0 && contentOf(report) == reference,
               qPrintable(where + "the next conversion failed"));
    }
  }
}

// ---- Charts that cannot be drawn ----

// PLplot cannot draw the chart: too few descriptors, at every limit from the lowest at which a
// TXT report is made up to the one at which the PDF is, or its driver directory hidden (as root,
// in a mount namespace of the program's own). Standard input waits for ever, so PLplot asking for
// a device would hold the run. A PDF fails at once with the failure line and leaves only the
// program in its directory; a TXT has no chart and is the plain run's.
void ConsoleTest::undrawableChartFailsOnlyThePdf_data() {
  QTest::addColumn<bool>("hideDrivers");
  QTest::newRow("descriptor limits") << false;
  QTest::newRow("hidden driver directory") << true;
}

void ConsoleTest::undrawableChartFailsOnlyThePdf() {
  QFETCH(bool, hideDrivers);
  const QString source = writeMeasurement(QStringLiteral("undrawable.rbf"));
  const QByteArray plainTxt = plainReport(source, QStringLiteral("-t"), QStringLiteral("en"));
  const QByteArray plainPdf = plainReport(source, QStringLiteral("-p"), QStringLiteral("en"));
  QVERIFY(!plainTxt.isEmpty() && !plainPdf.isEmpty());
  const LoneProgram lone(program);
  QVERIFY(!lone.path.isEmpty());
  Spawn how;
  how.program = lone.path;
  how.inputWaits = true;
  if (hideDrivers) how.hiddenDirectory = fixture::plplot_driver_dir;
  const QByteArray report = QFile::encodeName(workDir.filePath(QStringLiteral("undrawable.out")));
  const auto convert = [&](const QByteArray& key, rlim_t limit) {
    how.descriptorLimit = limit;
    QFile::remove(QFile::decodeName(report));
    // The error level names the step that failed.
    return runBytes({"-g", "-x", "4", "-i", QFile::encodeName(source), key, report, "-l", "en"}, how);
  };
  const auto made = [&](const Run& result, const QByteArray& plain) {
    return result.finished && result.exitStatus == QProcess::NormalExit && result.exitCode == 0 &&
           result.lines.isEmpty() && contentOf(report) == plain;
  };

  rlim_t limit = 0;
  if (!hideDrivers) {
    for (limit = 3; limit < 64 && !made(convert("-t", limit), plainTxt);) ++limit;
    QVERIFY2(limit < 64, "no descriptor limit below 64 gives the TXT report");
  }
  int undrawn = 0;
  for (const rlim_t lowest = limit; limit < lowest + 32; ++limit) {
    const Run pdf = convert("-p", limit);
    if (pdf.exitCode == noPrivateMount) QSKIP("no private mount namespace to hide the driver directory in");
    QVERIFY2(pdf.finished, qPrintable(QStringLiteral("-p still running after two minutes at limit %1").arg(limit)));
    if (made(pdf, plainPdf)) {
      QVERIFY2(!hideDrivers, "the PDF was made with the driver directory hidden");
      break;
    }
    QCOMPARE(pdf.exitStatus, QProcess::NormalExit);
    QCOMPARE(pdf.exitCode, 0);
    QVERIFY2(!pdf.lines.isEmpty() && pdf.lines.last() == errorsDetected, qPrintable(pdf.lines.join('\n')));
    QVERIFY(!QFile::exists(QFile::decodeName(report)));
    QCOMPARE(entryBytes(lone.directory), QByteArrayList{"quorix"});
    if (pdf.lines.filter(QStringLiteral("ERROR common.cpp:")).filter(QStringLiteral("Can't draw plot")).isEmpty()) {
      QVERIFY2(!hideDrivers, qPrintable(pdf.lines.join('\n')));
      continue;  // another step ran out of descriptors first
    }
    ++undrawn;
    const Run txt = convert("-t", limit);
    QVERIFY2(made(txt, plainTxt), qPrintable(QStringLiteral("-t at limit %1: ").arg(limit) + txt.lines.join('\n')));
    QCOMPARE(entryBytes(lone.directory), QByteArrayList{"quorix"});
    if (hideDrivers) break;
  }
  QVERIFY2(undrawn > 0, "no limit let every step but the chart have its descriptors");
}

QTEST_GUILESS_MAIN(ConsoleTest)
#include "test_console.moc"
