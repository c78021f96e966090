// The report command: the shell's one conversion of a measurement file into one
// report, its progress signals, the paths the engine refuses, and the command's
// single instance.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <new>

#include "engine_runner.h"
#include "mapplication.h"
#include "report_command.h"

// Each private slot is a QTest case, run in declaration order after initTestCase; all of them
// share workDir, so every measurement file and report lands in one temporary directory that
// QTemporaryDir removes with the test object.
class ReportCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void deletedCommandIsForgotten();
  void conversionSignals();
  void conversionWithLogLevelIsSilent();
  void throwingProgressReceiverLosesOnlyTicks();
  void rejectedFileEndsWithoutProgressEnd();
  void formatWithoutOutputWritesNothing();
  void unknownLanguageGivesEnglish();
  // Supplies the rows for refusedPaths, which QTest then runs once per row.
  void refusedPaths_data();
  void refusedPaths();
  void unusableWorkDirectory();

 private:
  // Builds the given fixture file, or a default rbf_file when none is passed, and writes it into
  // workDir; reusing a name overwrites the earlier file.
  QString writeMeasurement(const QString& name, const fixture::rbf_file& file = {}) const;
  // Routes every test conversion through the shared command with the application directory as work
  // directory; logLevel -1 is what all tests but conversionWithLogLevelIsSilent pass.
  int convert(const QString& source, const QString& output, int format, int language, int logLevel = -1) const;

  MApplication* application = nullptr;
  QTemporaryDir workDir;
};

void ReportCommandTest::initTestCase() {
  // main constructs MApplication before qExec, so a null instance here means the tests would have
  // nothing to attach the command to.
  application = MApplication::instance();
  QVERIFY(application != nullptr);
  QVERIFY(workDir.isValid());
}

QString ReportCommandTest::writeMeasurement(const QString& name, const fixture::rbf_file& file) const {
  const QString path = workDir.filePath(name);
  fixture::write_file(path.toStdString(), file.build());
  return path;
}

int ReportCommandTest::convert(const QString& source, const QString& output, int format, int language,
                               int logLevel) const {
  return Report::Command::instance()->convert(QFile::encodeName(QCoreApplication::applicationDirPath()),
                                              QFile::encodeName(source), QFile::encodeName(output), format, language,
                                              logLevel);
}

// Leaves a command in place as the application made it, so that no other test depends on
// when this one runs.
void ReportCommandTest::deletedCommandIsForgotten() {
  // Deleting the command must clear the static instance; once it is gone, engineVersion returns
  // VersionUnavailable and empties the text instead of leaving "stale" in place.
  delete Report::Command::instance();
  QCOMPARE(Report::Command::instance(), nullptr);
  QString text = QStringLiteral("stale");
  QCOMPARE(application->engineVersion(&text), int(VersionUnavailable));
  QCOMPARE(text, QString());

  // The replacement is parented to the application and is deliberately not deleted, so Qt's object
  // tree owns it and the later tests find a command.
  new Report::Command(application);
  QVERIFY(Report::Command::instance() != nullptr);
  QCOMPARE(Report::Command::instance()->parent(), application);
  QCOMPARE(application->engineVersion(&text), int(ConvertOk));
  QCOMPARE(text, QStringLiteral("1.0.1"));
}

// The per-item signal counts what the engine writes, so it is the same whichever output is chosen.
void ReportCommandTest::conversionSignals() {
  const QString source = writeMeasurement("signals.rbf");
  QSignalSpy items(Report::Command::instance(), &Report::Command::progressInc);
  QSignalSpy ends(Report::Command::instance(), &Report::Command::progressEnd);
  QList<int> counts;
  // Format 2 is neither Txt nor Pdf. counts is filled in loop order, so at(0) is the Txt count and
  // at(1), at(2) are compared against it.
  for (int format : {int(Txt), int(Pdf), 2}) {
    // The spies are reused across formats and cleared each time, so each count covers exactly one
    // conversion.
    items.clear();
    ends.clear();
    QCOMPARE(convert(source, workDir.filePath("signals.out"), format, English), int(ConvertOk));
    QVERIFY(items.count() > 0);
    QCOMPARE(ends.count(), 1);
    counts << items.count();
  }
  QCOMPARE(counts.at(1), counts.at(0));
  QCOMPARE(counts.at(2), counts.at(0));
}

void ReportCommandTest::conversionWithLogLevelIsSilent() {
  const QString source = writeMeasurement("quiet.rbf");
  QSignalSpy items(Report::Command::instance(), &Report::Command::progressInc);
  QSignalSpy ends(Report::Command::instance(), &Report::Command::progressEnd);
  // The spies are not cleared here, so zero at the end means none of the three levels emitted any
  // signal.
  for (int level : {0, 5, 9}) {
    QCOMPARE(convert(source, workDir.filePath("quiet.txt"), Txt, English, level), int(ConvertOk));
  }
  QCOMPARE(items.count(), 0);
  QCOMPARE(ends.count(), 0);
}

// A receiver that throws (as Qt does short of memory) costs a tick, never the
// report: nothing leaves the callbacks through the engine.
void ReportCommandTest::throwingProgressReceiverLosesOnlyTicks() {
  const QString source = writeMeasurement("throwing.rbf");
  const QString reference = workDir.filePath("quiet_receiver.txt");
  // The reference is made with no throwing receiver connected, so its bytes are what an
  // undisturbed run writes.
  QCOMPARE(convert(source, reference, Txt, English), int(ConvertOk));
  const QString output = workDir.filePath("throwing_receiver.txt");
  int ticks = 0;
  // Counts both item and end deliveries before throwing; ticks > 1 shows that delivery went on
  // after the first throw.
  const auto throwing = [&ticks] {
    ++ticks;
    throw std::bad_alloc();
  };
  const QMetaObject::Connection onItem = connect(Report::Command::instance(), &Report::Command::progressInc, throwing);
  const QMetaObject::Connection onEnd = connect(Report::Command::instance(), &Report::Command::progressEnd, throwing);
  const int result = convert(source, output, Txt, English);
  // Disconnect before the checks: the lambda captures the local ticks by reference, and later
  // tests' conversions would otherwise still reach it.
  disconnect(onItem);
  disconnect(onEnd);
  QCOMPARE(result, int(ConvertOk));
  QVERIFY(ticks > 1);
  QFile written(output), expected(reference);
  QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
  QCOMPARE(written.readAll(), expected.readAll());
}

void ReportCommandTest::rejectedFileEndsWithoutProgressEnd() {
  fixture::rbf_file broken;
  // Only the magic differs from the default fixture, so the rejection comes from it alone.
  broken.magic = 0x12345678;
  const QString source = writeMeasurement("broken.rbf", broken);
  QSignalSpy ends(Report::Command::instance(), &Report::Command::progressEnd);
  QCOMPARE(convert(source, workDir.filePath("broken.pdf"), Pdf, English), int(ConversionFailed));
  QCOMPARE(ends.count(), 0);
  QVERIFY(!QFile::exists(workDir.filePath("broken.pdf")));
}

void ReportCommandTest::formatWithoutOutputWritesNothing() {
  // A separate directory is needed because workDir already holds other files; an empty listing
  // here proves this conversion wrote nothing.
  QTemporaryDir outputDir;
  const QString source = writeMeasurement("noformat.rbf");
  QSignalSpy items(Report::Command::instance(), &Report::Command::progressInc);
  QCOMPARE(convert(source, outputDir.filePath("none.pdf"), 2, English), int(ConvertOk));
  QVERIFY(items.count() > 0);
  QCOMPARE(QDir(outputDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void ReportCommandTest::unknownLanguageGivesEnglish() {
  const QString source = writeMeasurement("language.rbf");
  // Language 5 must give English byte for byte, while Russian must differ, so the comparison also
  // shows that the language value is actually used.
  QCOMPARE(convert(source, workDir.filePath("five.txt"), Txt, 5), int(ConvertOk));
  QCOMPARE(convert(source, workDir.filePath("english.txt"), Txt, English), int(ConvertOk));
  QCOMPARE(convert(source, workDir.filePath("russian.txt"), Txt, Russian), int(ConvertOk));
  const auto report = [&](const char* name) {
    return QByteArray::fromStdString(fixture::read_text(workDir.filePath(name).toStdString()));
  };
  QCOMPARE(report("five.txt"), report("english.txt"));
  QVERIFY(report("russian.txt") != report("english.txt"));
}

// The engine refuses paths of 260 bytes or more; the limit counts UTF-8 bytes, not characters.
void ReportCommandTest::refusedPaths_data() {
  // which picks the overlong path: 0 replaces the source, 1 replaces the output; expected is the
  // code for that row.
  QTest::addColumn<int>("which");
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("expected");
  QTest::newRow("source") << 0 << int(Pdf) << int(SourceRejected);
  QTest::newRow("pdf") << 1 << int(Pdf) << int(PdfOutputRejected);
  QTest::newRow("txt") << 1 << int(Txt) << int(TxtOutputRejected);
}

void ReportCommandTest::refusedPaths() {
  QFETCH(int, which);
  QFETCH(int, format);
  QFETCH(int, expected);
  const QString good = writeMeasurement("good.rbf");
  const QString output = workDir.filePath("good.out");
  // 300 ASCII letters are 300 bytes; 130 copies of U+0436 are only 130 characters but 260 UTF-8
  // bytes, so the second case is refused only if the limit counts bytes. With the leading "/" the
  // paths are 301 and 261 bytes.
  for (const QString& tooLong : {QString(300, QLatin1Char('a')), QString(130, QChar(0x0436))}) {
    QCOMPARE(tooLong.toUtf8().size() >= 260, true);
    const QString path = QStringLiteral("/") + tooLong;
    // The path not under test stays valid, so the refusal can only come from the long one.
    QCOMPARE(convert(which == 0 ? path : good, which == 1 ? path : output, format, English), expected);
  }
  // In the source row good.out is the output of a refused conversion and must not have been
  // created.
  QVERIFY(!QFile::exists(output));
}

// A work directory too long for the support files still gives the version;
// only the conversion fails.
void ReportCommandTest::unusableWorkDirectory() {
  // 301 bytes, past the 260-byte limit, yet version must still succeed while convert fails.
  const QByteArray longDir = "/" + QByteArray(300, 'd');
  QString text = QStringLiteral("stale");
  QCOMPARE(Report::Command::instance()->version(longDir, &text), int(ConvertOk));
  QCOMPARE(text, QStringLiteral("1.0.1"));
  const QString source = writeMeasurement("workdir.rbf");
  QCOMPARE(Report::Command::instance()->convert(longDir, QFile::encodeName(source),
                                                QFile::encodeName(workDir.filePath("w.pdf")), Pdf, English, -1),
           int(ConversionFailed));
  QVERIFY(!QFile::exists(workDir.filePath("w.pdf")));
}

int main(int argc, char** argv) {
  // Set before MApplication is constructed, because Qt chooses its platform plugin at that point;
  // offscreen lets the test run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Lives for the whole of qExec, and the command parented to it is destroyed with it.
  MApplication application(argc, argv);
  ReportCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_report_command.moc"
