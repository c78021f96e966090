/*
 * Supplies each shell text by calling QCoreApplication::translate with a context and an English
 * source text, so the translators installed at the moment of the call decide the language, and the
 * English text itself comes back when nothing matches. Context plus source text form the lookup
 * key, so rewording an English literal here detaches it from its existing translations until the
 * catalogue is updated. The texts sit in three contexts: "Report" for windows, dialogs and
 * command-line help, "Format" for the format names and "Language" for the language names. Only
 * languageCode returns fixed text.
 */
#include "texts.h"

#include <QCoreApplication>

// Every text is looked up anew, so a language switch shows at the next call. Each call
// names its context and source text literally, so that lupdate finds them all.

namespace {

// Entries of the catalogue that no code asks for; named here so that lupdate keeps them.
[[maybe_unused]] const char* const unusedEntries[][2] = {
    QT_TRANSLATE_NOOP("Language", "EN"),
    QT_TRANSLATE_NOOP("Language", "RU"),
    QT_TRANSLATE_NOOP("Report", "?"),
};

}  // namespace

namespace Report {

// The blank braille pattern (U+2800) keeps a visible gap in the title bar; the key must keep it.
QString windowTitle() { return QCoreApplication::translate("Report", "Vortan KVX: \xE2\xA0\x80 Report generator"); }
QString browse() { return QCoreApplication::translate("Report", "Browse ..."); }
QString save() { return QCoreApplication::translate("Report", "Save"); }
QString choosePath() {
  return QCoreApplication::translate("Report", "Choose path to measurement results file (*.rbf)");
}
QString specifyFormat() { return QCoreApplication::translate("Report", "Specify the report format"); }
QString specifyLanguage() { return QCoreApplication::translate("Report", "Specify the report language"); }
QString specifyOutputDir() {
  return QCoreApplication::translate("Report", "Specify a directory where to save the report(s)");
}
QString findFiles() { return QCoreApplication::translate("Report", "Find files"); }
QString findDirs() { return QCoreApplication::translate("Report", "Find dirs"); }
QString measurementFiles() { return QCoreApplication::translate("Report", "Measurement files"); }
QString savingReport() { return QCoreApplication::translate("Report", "Saving report"); }
QString savingReports() { return QCoreApplication::translate("Report", "Saving reports"); }
// Singular and plural are separate keys rather than one text with a count, so the caller picks
// reportSaved or reportsSaved itself, as it picks savingReport or savingReports.
QString reportSaved() { return QCoreApplication::translate("Report", "The report was saved successfully"); }
QString reportsSaved() { return QCoreApplication::translate("Report", "The reports were saved successfully"); }
QString errorsWhenSaving() { return QCoreApplication::translate("Report", "Errors were detected when saving"); }
QString ok() { return QCoreApplication::translate("Report", "Ok"); }
QString error() { return QCoreApplication::translate("Report", "Error"); }
QString aboutTitle() { return QCoreApplication::translate("Report", "About Report generator"); }
QString userManual() { return QCoreApplication::translate("Report", "User manual contains additional information"); }
// The adjacent literals join at compile time into one source text, so the whole sentence is a
// single key and a translation has to cover it as one.
QString description() {
  return QCoreApplication::translate(
      "Report",
      "Report generator. It is used to convert measurement data from a source binary file (*.rbf) to a report "
      "file in publicly available format.");
}
QString usage() { return QCoreApplication::translate("Report", "Usage"); }
QString specification() { return QCoreApplication::translate("Report", "Specification"); }
QString example() { return QCoreApplication::translate("Report", "Example"); }
QString version() { return QCoreApplication::translate("Report", "version"); }
QString showHelp() { return QCoreApplication::translate("Report", "Show help-message."); }
QString getVersion() { return QCoreApplication::translate("Report", "Get version."); }
QString consoleKey() {
  return QCoreApplication::translate("Report", "Mandatory key to start as a console application.");
}
QString inputOption() { return QCoreApplication::translate("Report", "Name of original binary file."); }
QString pdfOption() { return QCoreApplication::translate("Report", "Name of output pdf file."); }
QString txtOption() { return QCoreApplication::translate("Report", "Name of output txt file."); }
QString languageOption() {
  return QCoreApplication::translate("Report", "Output file language. Supported: en - English, ru - Russhian.");
}
QString convertToPdf() { return QCoreApplication::translate("Report", "Convert to PDF format"); }
QString convertToTxt() { return QCoreApplication::translate("Report", "Convert to TXT format"); }
// The option letters and file patterns are part of these source texts, so editing one here changes
// the lookup key and loses the existing translation.
QString specifyInput() {
  return QCoreApplication::translate("Report", "Specify name of original binary file: -i *.rbf");
}
QString specifyOutput() {
  return QCoreApplication::translate("Report", "Specify name of output file: {-t *.txt} or {-p *.pdf}");
}
QString specifyLanguageOption() {
  return QCoreApplication::translate("Report", "Specify output file language {-l en} or {-l ru}");
}
QString errorsDetected() { return QCoreApplication::translate("Report", "Errors were detected"); }

// Fixed codes, not translated; 0 and 1 are English and Russian of LanguageId, so
// languageCode(Russian) gives "ru" while NoLanguage, which is 2, falls to the empty default.
QString languageCode(int language) {
  switch (language) {
    case 0:
      return QStringLiteral("en");
    case 1:
      return QStringLiteral("ru");
    default:
      return QString();
  }
}

}  // namespace Report

namespace Format {
// A context of its own keeps "PDF" and "TXT" apart from any equal text in another context; the two
// functions follow ReportFormat's order, Pdf = 0 and Txt = 1.
QString pdf() { return QCoreApplication::translate("Format", "PDF"); }
QString txt() { return QCoreApplication::translate("Format", "TXT"); }
}  // namespace Format

namespace Language {
// Shares the "Language" context with the "EN" and "RU" entries that unusedEntries keeps.
QString english() { return QCoreApplication::translate("Language", "English"); }
QString russian() { return QCoreApplication::translate("Language", "Russian"); }
}  // namespace Language
