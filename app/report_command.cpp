#include "report_command.h"

#include <QByteArray>

#include "engine.h"

namespace {

// The engine's callbacks carry no argument, so they find the command through this pointer.
Report::Command* currentCommand = nullptr;

// Nothing may leave a callback through the engine's C frames: a progress tick
// that Qt could not deliver (short of memory, say) is only a lost tick.
void progressIncCallback() noexcept {
  try {
    if (currentCommand != nullptr) emit currentCommand->progressInc();
  } catch (...) {
  }
}

void progressEndCallback() noexcept {
  try {
    if (currentCommand != nullptr) emit currentCommand->progressEnd();
  } catch (...) {
  }
}

// Everything of convert between creating and destroying the context; returns a ConvertResult.
int configureAndRun(rbf_context* context, const QByteArray& source, const QByteArray& output, int format,
                    int language, int logLevel) {
  if (logLevel >= 0 && engine_set_log_level(context, logLevel) != 0) return LogLevelRejected;
  if (engine_set_progress_callback(context, progressIncCallback) != 0) return CallbackRejected;
  if (engine_set_finish_callback(context, progressEndCallback) != 0) return CallbackRejected;
  if (engine_set_source(context, source.constData()) != 0) return SourceRejected;
  if (format == Pdf && engine_set_pdf_output(context, output.constData()) != 0) return PdfOutputRejected;
  if (format == Txt && engine_set_txt_output(context, output.constData()) != 0) return TxtOutputRejected;
  if (language == 0 || language == 1) engine_set_language(context, language);
  return engine_run(context) == 0 ? ConvertOk : ConversionFailed;
}

}  // namespace

namespace Report {

Command::Command(QObject* parent) : QObject(parent) { currentCommand = this; }

// The callbacks must not reach a deleted object.
Command::~Command() {
  if (currentCommand == this) currentCommand = nullptr;
}

Command* Command::instance() { return currentCommand; }

int Command::convert(const QByteArray& workDir, const QByteArray& source, const QByteArray& output, int format,
                     int language, int logLevel) {
  rbf_context* context = engine_create(workDir.constData());
  const int result =
      context == nullptr ? EngineNotCreated : configureAndRun(context, source, output, format, language, logLevel);
  engine_destroy(context);
  return result;
}

int Command::version(const QByteArray& workDir, QString* out) {
  *out = QString();
  rbf_context* context = engine_create(workDir.constData());
  if (context == nullptr) return EngineNotCreated;
  uint32_t numbers[3] = {0, 0, 0};
  int result = VersionUnavailable;
  if (engine_get_version(context, numbers) == 0) {
    *out = QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
    result = ConvertOk;
  }
  engine_destroy(context);
  return result;
}

}  // namespace Report
