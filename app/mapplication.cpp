#include "mapplication.h"

#include <QDebug>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTranslator>
#include <unistd.h>

#include <clocale>

#include "report_command.h"
#include "texts.h"

namespace {

namespace identity {
const char* const organizationDomain = "orvelant.example";
const char* const organizationName = "Orvelant";
const char* const applicationName = "quorix";
const char* const applicationVersion = "0.1.0";
}  // namespace identity

// QApplication takes the user's locale for everything; reports must not depend on the
// decimal separator. Console text is Russian: a locale whose charset has no Cyrillic
// (plain ASCII) would print it as '?', so such a locale gets UTF-8; KOI8-R or CP1251 stay.
void settleProcessLocale() {
  std::setlocale(LC_NUMERIC, "C");
  if (!QTextCodec::codecForLocale()->canEncode(QStringLiteral("Русский"))) {
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
  }
}

}  // namespace

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv), m_argc(argc), m_argv(argv) {
  settleProcessLocale();
  m_command = new Report::Command(this);
  const QStringList args = QCoreApplication::arguments();
  QCoreApplication::setOrganizationDomain(QLatin1String(identity::organizationDomain));
  QCoreApplication::setOrganizationName(QLatin1String(identity::organizationName));
  QCoreApplication::setApplicationName(QLatin1String(identity::applicationName));
  QCoreApplication::setApplicationVersion(QLatin1String(identity::applicationVersion));
  initTranslations();
  initLogLevel(args);
}

MApplication::~MApplication() {
  m_languageNames.clear();
  m_translators.clear();
}

MApplication* MApplication::instance() { return qobject_cast<MApplication*>(QCoreApplication::instance()); }

int MApplication::logLevel() const { return m_logLevel; }

int MApplication::engineVersion(QString* out) {
  Report::Command* command = Report::Command::instance();
  if (command == nullptr) {
    *out = QString();
    return VersionUnavailable;
  }
  return command->version(programDirectoryBytes(), out);
}

void MApplication::initLogLevel(const QStringList& args) {
  bool ok = false;
  const int level = logLevelValue(args, &ok);
  m_logLevel = ok && level >= 0 ? level : -1;
}

// ---- interface language ----

void MApplication::setLanguage(LanguageId id) {
  if (id == m_language) return;
  if (m_translators.contains(m_language)) QCoreApplication::removeTranslator(m_translators.value(m_language));
  applyLocale(id);
  if (m_translators.contains(id)) QCoreApplication::installTranslator(m_translators.value(id));
  m_language = id;
  emit translationChanged(id);
}

QList<LanguageId> MApplication::languages() const { return m_languageNames.keys(); }

void MApplication::initLanguages() {
  m_languageNames.clear();
  m_languageNames.insert(English, Language::english());
  m_languageNames.insert(Russian, Language::russian());
}

void MApplication::initTranslations() {
  initLanguages();
  for (LanguageId id : languages()) {
    QTranslator* translator = loadTranslator(id);
    if (translator != nullptr) m_translators.insert(id, translator);
  }
  applyLocale(Russian);
  if (m_translators.contains(Russian)) QCoreApplication::installTranslator(m_translators.value(Russian));
  m_language = Russian;
}

QTranslator* MApplication::loadTranslator(LanguageId id) {
  const QString name = QStringLiteral("gui_") + Report::languageCode(id);
  auto* translator = new QTranslator(this);
  const QString path = QStringLiteral(":/%1/%2.qm").arg(QStringLiteral("translations"), name);
  if (!translator->load(path)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

// Kept for a build that ships Qt's own translations; the program does not install it.
QTranslator* MApplication::loadQtTranslator() {
  auto* translator = new QTranslator(this);
  const QString name = QStringLiteral("qt_") + QLocale().name();
  if (!translator->load(name, QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  return translator;
}

void MApplication::applyLocale(LanguageId id) { QLocale::setDefault(QLocale(Report::languageCode(id))); }

// ---- command line ----

namespace {
// The position of the value after the first argument equal to key; -1 when the key is absent or last.
int valueIndex(const QStringList& args, const QString& key, bool* found) {
  int value = -1;
  bool present = false;
  for (int index = 0; index < args.size(); ++index) {
    if (QString::compare(args.at(index), key, Qt::CaseSensitive) != 0) continue;
    present = true;
    if (index + 1 < args.size()) value = index + 1;
    break;
  }
  if (found != nullptr) *found = present;
  return value;
}
}  // namespace

QString MApplication::argValue(const QStringList& args, const QString& key, bool* found) {
  const int index = valueIndex(args, key, found);
  return index < 0 ? QString() : args.at(index);
}

// A decoded argument can differ from what was typed (bytes that are no text in the locale's
// encoding come back as U+FFFD), and a path must name the very file the user typed.
QByteArrayList MApplication::argumentBytes() const {
  QByteArrayList bytes;
  for (int index = 0; index < m_argc; ++index) bytes << QByteArray(m_argv[index]);
  return bytes;
}

QByteArray MApplication::valueBytes(const QStringList& args, const QByteArrayList& bytes, const QString& key) {
  const int index = valueIndex(args, key, nullptr);
  if (index < 0) return QByteArray();
  // Both lists come from the same vector; should they ever differ, the decoded text is all there is.
  return args.size() == bytes.size() ? bytes.at(index) : args.at(index).toUtf8();
}

// applicationDirPath() is text: a directory named in another encoding than the locale's comes
// back with U+FFFD for its bytes and names no directory. The link that Qt reads has the bytes.
QByteArray MApplication::programDirectoryBytes() {
  QByteArray target(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", target.data(), size_t(target.size()));
    if (length < 0) break;
    if (length < target.size()) {  // not cut off
      target.truncate(int(length));
      const int slash = target.lastIndexOf('/');
      if (slash == 0) return QByteArray("/");
      if (slash > 0) return target.left(slash);
      break;
    }
    target.resize(target.size() * 2);
  }
  return QFile::encodeName(QCoreApplication::applicationDirPath());
}

namespace {
namespace keys {
const char* const input = "-i";
const char* const pdf = "-p";
const char* const txt = "-t";
}  // namespace keys

bool hasKey(const QStringList& args, const char* key) {
  bool found = false;
  MApplication::argValue(args, QLatin1String(key), &found);
  return found;
}
QString valueOf(const QStringList& args, const char* key) {
  return MApplication::argValue(args, QLatin1String(key), nullptr);
}
}  // namespace

bool MApplication::hasConsoleKey(const QStringList& args) { return hasKey(args, "-g"); }
bool MApplication::hasShortHelpKey(const QStringList& args) { return hasKey(args, "-h"); }
bool MApplication::hasHelpKey(const QStringList& args) { return hasKey(args, "-h") || hasKey(args, "--h"); }
bool MApplication::hasVersionKey(const QStringList& args) { return hasKey(args, "-v"); }
QString MApplication::inputValue(const QStringList& args) { return valueOf(args, keys::input); }
QString MApplication::pdfValue(const QStringList& args) { return valueOf(args, keys::pdf); }
QString MApplication::txtValue(const QStringList& args) { return valueOf(args, keys::txt); }
QString MApplication::languageValue(const QStringList& args) { return valueOf(args, "-l"); }
QByteArray MApplication::inputBytes(const QStringList& args, const QByteArrayList& bytes) {
  return valueBytes(args, bytes, QLatin1String(keys::input));
}
QByteArray MApplication::pdfBytes(const QStringList& args, const QByteArrayList& bytes) {
  return valueBytes(args, bytes, QLatin1String(keys::pdf));
}
QByteArray MApplication::txtBytes(const QStringList& args, const QByteArrayList& bytes) {
  return valueBytes(args, bytes, QLatin1String(keys::txt));
}

int MApplication::logLevelValue(const QStringList& args, bool* ok) {
  *ok = false;
  const QString value = valueOf(args, "-x");
  if (value.isEmpty()) return -1;
  const int level = value.toInt(ok, 10);
  if (*ok && level >= 0) return level;
  return -1;
}

// Console lines go through the debug stream: translated texts come out quoted, literals as they are.
void MApplication::printHelpHeading() {
  qDebug() << "quorix" << " - " << Report::description();
  qDebug() << "";
  qDebug() << Report::usage() << ":";
  qDebug() << "";
  qDebug() << Report::specification() << ":";
}

void MApplication::printHelp() {
  printHelpHeading();
  qDebug() << "\t-h" << "\t" << Report::showHelp();
  qDebug() << "\t-v" << "\t" << Report::getVersion();
  qDebug() << "\t-g" << "\t" << Report::consoleKey();
  qDebug() << "";
  qDebug() << "\t" << "...";
  qDebug() << "\t   " << "quorix" << " [-h] [--h]";
  qDebug() << "\t   " << "quorix" << " -v";
  qDebug() << "\t   " << "quorix";
  qDebug() << "";
}

void MApplication::printVersion() {
  QString text;
  if (engineVersion(&text) != ConvertOk) text = QStringLiteral("---");
  qDebug() << Report::description();
  qDebug() << Report::version() << ": " << text;
}
