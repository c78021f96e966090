// The only code of the shell that talks to the report engine.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

enum ConvertResult {
  ConvertOk = 0,
  EngineNotCreated = 1,
  CallbackRejected = 2,
  LogLevelRejected = 3,
  SourceRejected = 4,
  PdfOutputRejected = 5,
  TxtOutputRejected = 6,
  ConversionFailed = 7,
  VersionUnavailable = 8,
};

enum ReportFormat { Pdf = 0, Txt = 1 };

namespace Report {

class Command : public QObject {
  Q_OBJECT

 public:
  explicit Command(QObject* parent = nullptr);
  ~Command() override;

  static Command* instance();

  // One synchronous conversion into one report file; returns a ConvertResult. Every path is the
  // file system's bytes and goes to the engine as it is.
  int convert(const QByteArray& workDir, const QByteArray& source, const QByteArray& output, int format, int language,
              int logLevel);
  // The engine version as "1.0.1"; empty on failure.
  int version(const QByteArray& workDir, QString* out);

 signals:
  void progressInc();
  void progressEnd();
};

}  // namespace Report
