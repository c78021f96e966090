#include "texts.h"

#include <QCoreApplication>

namespace {

// Every text is looked up anew, so a language switch shows at the next call.
QString lookup(const char* context, const char* source) { return QCoreApplication::translate(context, source); }

QString report(const char* source) { return lookup("Report", source); }

}  // namespace

namespace Report {

// The blank braille pattern (U+2800) keeps a visible gap in the title bar; the key must keep it.
QString windowTitle() { return report("Vortan KVX: \xE2\xA0\x80 Report generator"); }
QString browse() { return report("Browse ..."); }
QString save() { return report("Save"); }
QString choosePath() { return report("Choose path to measurement results file (*.rbf)"); }
QString specifyFormat() { return report("Specify the report format"); }
QString specifyLanguage() { return report("Specify the report language"); }
QString specifyOutputDir() { return report("Specify a directory where to save the report(s)"); }
QString findFiles() { return report("Find files"); }
QString findDirs() { return report("Find dirs"); }
QString measurementFiles() { return report("Measurement files"); }
QString savingReport() { return report("Saving report"); }
QString savingReports() { return report("Saving reports"); }
QString reportSaved() { return report("The report was saved successfully"); }
QString reportsSaved() { return report("The reports were saved successfully"); }
QString errorsWhenSaving() { return report("Errors were detected when saving"); }
QString ok() { return report("Ok"); }
QString error() { return report("Error"); }
QString aboutTitle() { return report("About Report generator"); }
QString userManual() { return report("User manual contains additional information"); }
QString description() {
  return report(
      "Report generator. It is used to convert measurement data from a source binary file (*.rbf) to a report "
      "file in publicly available format.");
}
QString usage() { return report("Usage"); }
QString specification() { return report("Specification"); }
QString example() { return report("Example"); }
QString version() { return report("version"); }
QString showHelp() { return report("Show help-message."); }
QString getVersion() { return report("Get version."); }
QString consoleKey() { return report("Mandatory key to start as a console application."); }
QString inputOption() { return report("Name of original binary file."); }
QString pdfOption() { return report("Name of output pdf file."); }
QString txtOption() { return report("Name of output txt file."); }
QString languageOption() { return report("Output file language. Supported: en - English, ru - Russhian."); }
QString convertToPdf() { return report("Convert to PDF format"); }
QString convertToTxt() { return report("Convert to TXT format"); }
QString specifyInput() { return report("Specify name of original binary file: -i *.rbf"); }
QString specifyOutput() { return report("Specify name of output file: {-t *.txt} or {-p *.pdf}"); }
QString specifyLanguageOption() { return report("Specify output file language {-l en} or {-l ru}"); }
QString errorsDetected() { return report("Errors were detected"); }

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
QString pdf() { return lookup("Format", "PDF"); }
QString txt() { return lookup("Format", "TXT"); }
}  // namespace Format

namespace Language {
QString english() { return lookup("Language", "English"); }
QString russian() { return lookup("Language", "Russian"); }
}  // namespace Language
