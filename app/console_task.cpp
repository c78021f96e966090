/*
 * Runs the console mode once: perform reads the arguments and takes the first matching branch of
 * version, help, a message for a missing input, output or language, or one conversion through
 * Report::Command. It then emits finished, which main connects to the application's quit. The
 * conversion gets the program directory, the input and output paths as raw argument bytes, PDF or
 * TXT, a report language and the log level. All output goes through the debug stream.
 */
#include "console_task.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include "mapplication.h"
#include "report_command.h"
#include "texts.h"

ConsoleTask::ConsoleTask(QObject* parent) : QObject(parent) {}

ConsoleTask::~ConsoleTask() = default;

// The first check that fails decides what is printed; finished() comes on every path.
void ConsoleTask::perform() {
  const QStringList args = QCoreApplication::arguments();
  bool levelGiven = false;
  // The level is -1 when -x is absent, is not a decimal number or is negative.
  const int logLevel = MApplication::logLevelValue(args, &levelGiven);
  const QString input = MApplication::inputValue(args);
  const QString pdf = MApplication::pdfValue(args);
  const QString txt = MApplication::txtValue(args);
  const QString language = MApplication::languageValue(args);
  const bool versionWanted = MApplication::hasVersionKey(args);
  const bool helpWanted = MApplication::hasShortHelpKey(args) || MApplication::hasHelpKey(args);

  if (versionWanted) {
    printVersion();
  } else if (helpWanted || args.size() <= 2) {
    printHelp();
  } else if (input.isEmpty()) {
    qDebug() << Report::specifyInput();
  } else if (pdf.isEmpty() && txt.isEmpty()) {
    qDebug() << Report::specifyOutput();
  } else if (language.isEmpty()) {
    qDebug() << Report::specifyLanguageOption();
  } else if (Report::Command* command = Report::Command::instance()) {
    // Only an exact lowercase "ru" gives 1; "RU", "en" or any other value gives 0.
    const int reportLanguage = QString::compare(language, QLatin1String("ru"), Qt::CaseSensitive) == 0 ? 1 : 0;
    // With both -p and -t given, only the PDF is made.
    const bool toPdf = !pdf.isEmpty();
    // The engine gets the paths as typed: decoding and encoding again could name another file.
    MApplication* application = MApplication::instance();
    // Without an MApplication the list is empty, so its size differs from args and each value
    // falls back to the UTF-8 of its decoded text.
    const QByteArrayList bytes = application != nullptr ? application->argumentBytes() : QByteArrayList();
    const QByteArray source = MApplication::inputBytes(args, bytes);
    const QByteArray output = toPdf ? MApplication::pdfBytes(args, bytes) : MApplication::txtBytes(args, bytes);
    const int result = command->convert(MApplication::programDirectoryBytes(), source, output, toPdf ? Pdf : Txt,
                                        reportLanguage, logLevel);
    // A failure prints one summary line, not the engine's code.
    if (result != ConvertOk) qDebug() << Report::errorsDetected();
  }
  emit finished();
}

void ConsoleTask::printHelp() {
  MApplication::printHelpHeading();
  qDebug() << "\t-g" << "\t" << Report::consoleKey();
  qDebug() << "\t-i" << "\t" << Report::inputOption();
  qDebug() << "\t-p" << "\t" << Report::pdfOption();
  qDebug() << "\t-t" << "\t" << Report::txtOption();
  qDebug() << "\t-l" << "\t" << Report::languageOption();
  qDebug() << "\t-v" << "\t" << Report::getVersion();
  qDebug() << "\t-h" << "\t" << Report::showHelp();
  qDebug() << "";
  qDebug() << Report::example() << ":";
  qDebug() << "\t" << Report::convertToPdf() << ":";
  qDebug() << "\t   " << "quorix" << "-g -i *.rbf -p *.pdf -l ru";
  qDebug() << "";
  qDebug() << "\t" << Report::convertToTxt() << ":";
  qDebug() << "\t   " << "quorix" << "-g -i *.rbf -t *.txt -l ru";
  qDebug() << "";
  qDebug() << "\t" << "...";
  qDebug() << "\t   " << "quorix" << "-g -v";
  qDebug() << "\t   " << "quorix" << "-g [-h]";
  qDebug() << "";
}

// The same two lines as the window side prints.
void ConsoleTask::printVersion() {
  if (MApplication* application = MApplication::instance()) application->printVersion();
}
