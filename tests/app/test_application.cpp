// The application object, its translators, texts and resources.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "mapplication.h"
#include "program_arguments.h"
#include "report_command.h"
#include "texts.h"

namespace {

using TextFunction = QString (*)();

// One translatable text: its data-row name, the function that returns it in the current language,
// and the expected English and Russian texts as UTF-8.
struct Text {
  const char* name;
  TextFunction function;
  const char* english;
  const char* russian;
};

// Drives textsFollowLanguage, which makes one data row per entry, and textsWithoutTranslator.
// Entries without a translation list the same text in both languages.
const Text texts[] = {
    {"windowTitle", Report::windowTitle, "Vortan KVX: \xE2\xA0\x80 Report generator", "Генератор отчетов Вортан KVX"},
    {"browse", Report::browse, "Browse ...", "Обзор ..."},
    {"save", Report::save, "Save", "Сохранить"},
    {"choosePath", Report::choosePath, "Choose path to measurement results file (*.rbf)",
     "Выберите файл с результатами измерений (*.rbf)"},
    {"specifyFormat", Report::specifyFormat, "Specify the report format", "Укажите формат отчета"},
    {"specifyLanguage", Report::specifyLanguage, "Specify the report language", "Укажите язык отчета"},
    {"specifyOutputDir", Report::specifyOutputDir, "Specify a directory where to save the report(s)",
     "Укажите, где сохранить отчет"},
    {"findFiles", Report::findFiles, "Find files", "Поиск файлов"},
    {"findDirs", Report::findDirs, "Find dirs", "Поиск каталогов"},
    {"measurementFiles", Report::measurementFiles, "Measurement files", "Файлы измерений"},
    {"savingReport", Report::savingReport, "Saving report", "Сохранение отчета"},
    {"savingReports", Report::savingReports, "Saving reports", "Сохранение отчетов"},
    {"reportSaved", Report::reportSaved, "The report was saved successfully", "Отчет был успешно сохранен"},
    {"reportsSaved", Report::reportsSaved, "The reports were saved successfully", "Отчеты были успешно сохранены"},
    {"errorsWhenSaving", Report::errorsWhenSaving, "Errors were detected when saving",
     "При сохранении были обнаружены ошибки"},
    {"ok", Report::ok, "Ok", "Ok"},
    {"error", Report::error, "Error", "Ошибка"},
    {"aboutTitle", Report::aboutTitle, "About Report generator", "О программе Генератор отчетов"},
    {"userManual", Report::userManual, "User manual contains additional information",
     "Руководство пользователя содержит дополнительную информацию."},
    {"description", Report::description,
     "Report generator. It is used to convert measurement data from a source binary file (*.rbf) to a report file "
     "in publicly available format.",
     "Генератор отчетов. Он используется для преобразования данных измерений из исходного двоичного файла (*.rbf) "
     "в файл отчета в общедоступном формате."},
    {"usage", Report::usage, "Usage", "Использование"},
    {"specification", Report::specification, "Specification", "Спецификация"},
    {"example", Report::example, "Example", "Пример"},
    {"version", Report::version, "version", "версия"},
    {"showHelp", Report::showHelp, "Show help-message.", "Вывести help-сообщение."},
    {"getVersion", Report::getVersion, "Get version.", "Узнать версию."},
    {"consoleKey", Report::consoleKey, "Mandatory key to start as a console application.",
     "Обязательный ключ для запуска в качестве консольного приложения."},
    {"inputOption", Report::inputOption, "Name of original binary file.", "Имя исходного бинарного файла."},
    {"pdfOption", Report::pdfOption, "Name of output pdf file.", "Имя выходного pdf файла."},
    {"txtOption", Report::txtOption, "Name of output txt file.", "Имя выходного txt файла."},
    {"languageOption", Report::languageOption, "Output file language. Supported: en - English, ru - Russhian.",
     "Язык выходного файла. Варианты: en - Английский, ru - Русский."},
    {"convertToPdf", Report::convertToPdf, "Convert to PDF format", "Преобразовать в pdf формат"},
    {"convertToTxt", Report::convertToTxt, "Convert to TXT format", "Преобразовать в txt формат"},
    {"specifyInput", Report::specifyInput, "Specify name of original binary file: -i *.rbf",
     "Укажите имя исходного бинарного файла: -i *.rbf"},
    {"specifyOutput", Report::specifyOutput, "Specify name of output file: {-t *.txt} or {-p *.pdf}",
     "Укажите имя выходного файла: {-t *.txt} или {-p *.pdf}"},
    {"specifyLanguageOption", Report::specifyLanguageOption, "Specify output file language {-l en} or {-l ru}",
     "Укажите язык выходного файла {-l en} или {-l ru}"},
    {"errorsDetected", Report::errorsDetected, "Errors were detected", "Были обнаружены ошибки"},
    {"Format::pdf", Format::pdf, "PDF", "PDF"},
    {"Format::txt", Format::txt, "TXT", "TXT"},
    {"Language::english", Language::english, "English", "Английский"},
    {"Language::russian", Language::russian, "Russian", "Русский"},
};

// Returns an empty array when the file cannot be opened. The startsWith and contains checks then
// fail instead of reading a file that is not there.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void carriesIdentity();
  void announcesLanguageWithOneSignal();
  void startsInRussian();
  void switchesLanguage();
  void textsFollowLanguage_data();
  void textsFollowLanguage();
  void textsWithoutTranslator();
  void languageCodes();

  void argumentLookup();
  void logLevelValue_data();
  void logLevelValue();
  void logLevelFromCommandLine();

  void resourceListing();
  void iconsHaveTheirSizes();
  void catalogueFollowsSources();

  void engineVersion();

 private:
  MApplication* application = nullptr;
  QTemporaryDir workDir;
};

// The MApplication built in main is the instance every test uses. workDir holds the refreshed
// catalogue for catalogueFollowsSources.
void ApplicationTest::initTestCase() {
  application = MApplication::instance();
  QVERIFY(application != nullptr);
  QVERIFY(workDir.isValid());
}

// Tests that compare Russian texts first depend on this reset after each test.
void ApplicationTest::cleanup() { application->setLanguage(Russian); }

void ApplicationTest::carriesIdentity() {
  QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvelant"));
  QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("orvelant.example"));
  QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quorix"));
  QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.1.0"));
  QVERIFY(Report::Command::instance() != nullptr);
  QCOMPARE(Report::Command::instance()->parent(), application);
}

// Everything the class adds to the meta-object is counted here. Any further signal, slot,
// invokable method or property would raise these counts.
void ApplicationTest::announcesLanguageWithOneSignal() {
  const QMetaObject& meta = MApplication::staticMetaObject;
  QCOMPARE(QByteArray(meta.className()), QByteArray("MApplication"));
  QCOMPARE(meta.superClass(), &QApplication::staticMetaObject);
  QCOMPARE(meta.methodCount() - meta.methodOffset(), 1);
  const QMetaMethod signal = meta.method(meta.methodOffset());
  QCOMPARE(signal.methodType(), QMetaMethod::Signal);
  QCOMPARE(signal.methodSignature(), QByteArray("translationChanged(int)"));
  // The one parameter is declared without a name.
  QCOMPARE(signal.parameterNames(), QList<QByteArray>{QByteArray()});
  QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 0);
}

// Setting the current language again must not emit.
void ApplicationTest::startsInRussian() {
  QCOMPARE(QLocale().name(), QLocale(QStringLiteral("ru")).name());
  QCOMPARE(application->languages(), (QList<LanguageId>{English, Russian}));
  QCOMPARE(Report::usage(), QStringLiteral("Использование"));
  QSignalSpy spy(application, &MApplication::translationChanged);
  application->setLanguage(Russian);
  QCOMPARE(spy.count(), 0);
}

// The signal carries the language index: 0 for English and 1 for Russian, the same indexes
// languageCode maps to en and ru.
void ApplicationTest::switchesLanguage() {
  QSignalSpy spy(application, &MApplication::translationChanged);
  application->setLanguage(English);
  QCOMPARE(spy.count(), 1);
  QCOMPARE(spy.at(0).at(0).toInt(), 0);
  QCOMPARE(Report::usage(), QStringLiteral("Usage"));
  QCOMPARE(QLocale().name(), QLocale(QStringLiteral("en")).name());

  application->setLanguage(English);
  QCOMPARE(spy.count(), 1);

  application->setLanguage(Russian);
  QCOMPARE(spy.count(), 2);
  QCOMPARE(spy.at(1).at(0).toInt(), 1);
  QCOMPARE(Report::usage(), QStringLiteral("Использование"));
}

// Passes the table index rather than the texts, so each row can reach both the function and its
// two expected strings.
void ApplicationTest::textsFollowLanguage_data() {
  QTest::addColumn<int>("index");
  for (int index = 0; index < int(sizeof texts / sizeof texts[0]); ++index) QTest::newRow(texts[index].name) << index;
}

// Every row starts in Russian because cleanup resets the language after each test.
void ApplicationTest::textsFollowLanguage() {
  QFETCH(int, index);
  const Text& text = texts[index];
  QCOMPARE(text.function(), QString::fromUtf8(text.russian));
  application->setLanguage(English);
  QCOMPARE(text.function(), QString::fromUtf8(text.english));
}

// Runs after the other translation tests in declaration order because it removes the translators
// that are children of the application. With none installed, every function returns its English
// source text.
void ApplicationTest::textsWithoutTranslator() {
  application->setLanguage(English);
  for (QTranslator* translator : application->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(translator);
  }
  for (const Text& text : texts) QCOMPARE(text.function(), QString::fromUtf8(text.english));
  QCOMPARE(Report::windowTitle().at(12), QChar(0x2800));
}

// Indexes outside 0 and 1 give a null string.
void ApplicationTest::languageCodes() {
  QCOMPARE(Report::languageCode(0), QStringLiteral("en"));
  QCOMPARE(Report::languageCode(1), QStringLiteral("ru"));
  QCOMPARE(Report::languageCode(2), QString());
  QCOMPARE(Report::languageCode(-1), QString());
}

// argValue returns whatever follows the first occurrence of the key, even another key. It sets
// found whenever the key is present, even as the last argument, and accepts a null found pointer.
void ApplicationTest::argumentLookup() {
  const QStringList twice{"quorix", "-i", "a.rbf", "-i", "b.rbf"};
  QCOMPARE(MApplication::inputValue(twice), QStringLiteral("a.rbf"));

  bool found = false;
  const QStringList last{"quorix", "-g", "-i"};
  QCOMPARE(MApplication::argValue(last, QStringLiteral("-i"), &found), QString());
  QVERIFY(found);
  QCOMPARE(MApplication::argValue(last, QStringLiteral("-p"), &found), QString());
  QVERIFY(!found);
  QCOMPARE(MApplication::argValue(last, QStringLiteral("-g"), nullptr), QStringLiteral("-i"));

  const QStringList chained{"quorix", "-i", "-p", "out.pdf"};
  QCOMPARE(MApplication::inputValue(chained), QStringLiteral("-p"));
  QCOMPARE(MApplication::pdfValue(chained), QStringLiteral("out.pdf"));
  QCOMPARE(MApplication::txtValue(chained), QString());
  QCOMPARE(MApplication::languageValue({"quorix", "-l"}), QString());

  // Keys match exactly and are case-sensitive. hasHelpKey accepts --h, hasShortHelpKey does not,
  // and a short help key is still found after other keys.
  QVERIFY(MApplication::hasVersionKey({"quorix", "-v"}));
  QVERIFY(!MApplication::hasVersionKey({"quorix", "-V"}));
  QVERIFY(!MApplication::hasConsoleKey({"quorix", "-G", "-gx", "--g"}));
  QVERIFY(MApplication::hasHelpKey({"quorix", "--h"}));
  QVERIFY(!MApplication::hasShortHelpKey({"quorix", "--h"}));
  QVERIFY(MApplication::hasShortHelpKey({"quorix", "-i", "-h"}));
}

// Only decimal text that fits in an int converts: signs are accepted, 0x4 and values beyond int
// range are not. A missing value or a missing key also gives -1 with ok false.
void ApplicationTest::logLevelValue_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("ok");
  QTest::newRow("4") << QStringList{"quorix", "-x", "4"} << 4 << true;
  QTest::newRow("+4") << QStringList{"quorix", "-x", "+4"} << 4 << true;
  QTest::newRow("0") << QStringList{"quorix", "-x", "0"} << 0 << true;
  QTest::newRow("99") << QStringList{"quorix", "-x", "99"} << 99 << true;
  QTest::newRow("-1") << QStringList{"quorix", "-x", "-1"} << -1 << true;
  QTest::newRow("abc") << QStringList{"quorix", "-x", "abc"} << -1 << false;
  QTest::newRow("0x4") << QStringList{"quorix", "-x", "0x4"} << -1 << false;
  QTest::newRow("4000000000") << QStringList{"quorix", "-x", "4000000000"} << -1 << false;
  QTest::newRow("last") << QStringList{"quorix", "-x"} << -1 << false;
  QTest::newRow("absent") << QStringList{"quorix"} << -1 << false;
}

void ApplicationTest::logLevelValue() {
  QFETCH(QStringList, arguments);
  QFETCH(int, level);
  QFETCH(bool, ok);
  // The flag starts opposite to the expected result, so the check proves that logLevelValue writes
  // it in every case.
  bool converted = !ok;
  QCOMPARE(MApplication::logLevelValue(arguments, &converted), level);
  QCOMPARE(converted, ok);
}

// main inserts -x 3 after the program path, so the application object reads level 3 even though Qt
// Test never sees those keys.
void ApplicationTest::logLevelFromCommandLine() { QCOMPARE(application->logLevel(), 3); }

void ApplicationTest::resourceListing() {
  // entryList sorts by name by default, so this order is fixed.
  QCOMPARE(QDir(QStringLiteral(":/icons")).entryList(),
           (QStringList{"icons-en-80.png", "icons-kvx.png", "icons-quest.svg", "icons-quest2.png", "icons-ru-80.png"}));
  QCOMPARE(QDir(QStringLiteral(":/translations")).entryList(), (QStringList{"gui_en.qm", "gui_ru.qm"}));
  // A compiled translation starts with Qt's magic number; the English one must load although it is empty.
  const QByteArray magic = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");
  QVERIFY(readAll(QStringLiteral(":/translations/gui_en.qm")).startsWith(magic));
  QVERIFY(readAll(QStringLiteral(":/translations/gui_ru.qm")).startsWith(magic));
  QTranslator english;
  QVERIFY(english.load(QStringLiteral(":/translations/gui_en.qm")));
  // An empty English catalogue means the English texts come straight from the source strings.
  QVERIFY(english.isEmpty());
}

void ApplicationTest::iconsHaveTheirSizes() {
  QCOMPARE(QImage(QStringLiteral(":/icons/icons-kvx.png")).size(), QSize(24, 48));
  QCOMPARE(QImage(QStringLiteral(":/icons/icons-ru-80.png")).size(), QSize(80, 80));
  QCOMPARE(QImage(QStringLiteral(":/icons/icons-en-80.png")).size(), QSize(80, 80));
  const QImage help(QStringLiteral(":/icons/icons-quest2"));
  QCOMPARE(help.size(), QSize(32, 32));
  // The top-left pixel of the help icon must be fully transparent.
  QCOMPARE(help.pixelColor(0, 0).alpha(), 0);
  QVERIFY(readAll(QStringLiteral(":/icons/icons-quest.svg")).contains("viewBox=\"0 0 106 106\""));
}

// The catalogue is what lupdate makes of the shell's sources, as the update_translations
// target runs it: every text found, nothing obsolete, no form contexts.
void ApplicationTest::catalogueFollowsSources() {
  // The committed catalogue and the app sources are read from the source tree named by this
  // variable.
  const QString sourceDir = qEnvironmentVariable("QUORIX_SOURCE_DIR");
  QVERIFY2(!sourceDir.isEmpty(), "set QUORIX_SOURCE_DIR to the source tree (ctest sets it)");
  // Qt's own tools directory first: the build's lupdate is the one there.
  QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"),
                                                   {QLibraryInfo::location(QLibraryInfo::BinariesPath)});
  if (lupdate.isEmpty()) lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
  QVERIFY2(!lupdate.isEmpty(), "lupdate must be installed");
  // lupdate updates the catalogue it is given in place. It works on a copy, so the committed file
  // stays untouched.
  const QString committed = sourceDir + "/translations/gui_ru.ts";
  const QString refreshed = workDir.filePath("gui_ru.ts");
  // QFile::copy does not overwrite an existing file, so a leftover copy from an earlier run is
  // removed first.
  QFile::remove(refreshed);
  QVERIFY(QFile::copy(committed, refreshed));
  // The copy keeps the permissions of its source and may be read-only, which lupdate cannot
  // update.
  QVERIFY(QFile::setPermissions(refreshed, QFile::ReadOwner | QFile::WriteOwner));
  // With -locations none, the catalogue carries no source positions, so ordinary edits elsewhere
  // in a source file do not change it.
  QStringList arguments{"-silent", "-locations", "none"};
  // Files are passed sorted by name, which keeps lupdate's input order stable between runs.
  for (const QFileInfo& file : QDir(sourceDir + "/app").entryInfoList({"*.cpp", "*.h"}, QDir::Files, QDir::Name))
    arguments << file.filePath();
  QProcess process;
  process.start(lupdate, arguments << "-ts" << refreshed);
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);

  const QByteArray text = readAll(refreshed);
  // A byte-identical result means the committed catalogue already holds everything lupdate finds,
  // with nothing to add or mark.
  QCOMPARE(text, readAll(committed));
  QCOMPARE(text.count("<message>"), 44);
  QCOMPARE(text.count("<context>"), 3);
  QVERIFY(!text.contains("obsolete"));
  QVERIFY(!text.contains("vanished"));
  QVERIFY(!text.contains("<name>MainWindow</name>"));
}

void ApplicationTest::engineVersion() {
  // Seeded with a different value, so the check shows engineVersion overwrites the text.
  QString text = QStringLiteral("stale");
  QCOMPARE(application->engineVersion(&text), int(ConvertOk));
  QCOMPARE(text, QStringLiteral("1.0.1"));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before the application object so it is destroyed after it. The count and vector stay
  // valid as long as Qt holds references to them.
  program_arguments arguments(argc, argv, {"-x", "3"});
  MApplication application(arguments.count(), arguments.vector());
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
