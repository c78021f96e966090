// The application object: identity, interface language, command-line lookups.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QTranslator;
namespace Report {
class Command;
}

enum LanguageId { English = 0, Russian = 1, NoLanguage = 2 };

class MApplication : public QApplication {
  Q_OBJECT

 public:
  MApplication(int& argc, char** argv);
  ~MApplication() override;

  static MApplication* instance();

  int logLevel() const;
  int engineVersion(QString* out);

  void setLanguage(LanguageId id);
  QList<LanguageId> languages() const;

  static QString argValue(const QStringList& args, const QString& key, bool* found);
  static bool hasConsoleKey(const QStringList& args);
  static bool hasShortHelpKey(const QStringList& args);
  static bool hasHelpKey(const QStringList& args);
  static bool hasVersionKey(const QStringList& args);
  static QString inputValue(const QStringList& args);
  static QString pdfValue(const QStringList& args);
  static QString txtValue(const QStringList& args);
  static QString languageValue(const QStringList& args);
  static int logLevelValue(const QStringList& args, bool* ok);

  // The arguments as typed, byte for byte, entry for entry as QCoreApplication::arguments() lists them.
  QByteArrayList argumentBytes() const;
  // The typed bytes of the value that argValue finds in args, taken from the same position in bytes.
  static QByteArray valueBytes(const QStringList& args, const QByteArrayList& bytes, const QString& key);
  static QByteArray inputBytes(const QStringList& args, const QByteArrayList& bytes);
  static QByteArray pdfBytes(const QStringList& args, const QByteArrayList& bytes);
  static QByteArray txtBytes(const QStringList& args, const QByteArrayList& bytes);

  // The program's directory as the file system names it, for the engine's support files.
  static QByteArray programDirectoryBytes();

  // The first five lines of both helps: name and description, usage, specification.
  static void printHelpHeading();
  void printHelp();
  void printVersion();

 signals:
  void translationChanged(int);

 private:
  void initLogLevel(const QStringList& args);
  void initTranslations();
  void initLanguages();
  QTranslator* loadTranslator(LanguageId id);
  QTranslator* loadQtTranslator();
  void applyLocale(LanguageId id);

  LanguageId m_language = NoLanguage;
  int m_logLevel = -1;
  QMap<LanguageId, QString> m_languageNames;
  QMap<LanguageId, QTranslator*> m_translators;
  Report::Command* m_command = nullptr;
  // QApplication removes its own options from these in place; they live as long as main's variables.
  const int& m_argc;
  char** const m_argv;
};
