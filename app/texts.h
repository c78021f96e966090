// Every shell text that follows the interface language, one function per text,
// grouped by translation context. Nothing keeps a translated text: callers fetch
// it again when they show it.
#pragma once

#include <QString>

namespace Report {
QString windowTitle();
QString browse();
QString save();
QString choosePath();
QString specifyFormat();
QString specifyLanguage();
QString specifyOutputDir();
QString findFiles();
QString findDirs();
QString measurementFiles();
QString savingReport();
QString savingReports();
QString reportSaved();
QString reportsSaved();
QString errorsWhenSaving();
QString ok();
QString error();
QString aboutTitle();
QString userManual();
QString description();
QString usage();
QString specification();
QString example();
QString version();
QString showHelp();
QString getVersion();
QString consoleKey();
QString inputOption();
QString pdfOption();
QString txtOption();
QString languageOption();
QString convertToPdf();
QString convertToTxt();
QString specifyInput();
QString specifyOutput();
QString specifyLanguageOption();
QString errorsDetected();

// "en" for 0, "ru" for 1, empty for anything else.
QString languageCode(int language);
}  // namespace Report

namespace Format {
QString pdf();
QString txt();
}  // namespace Format

namespace Language {
QString english();
QString russian();
}  // namespace Language
