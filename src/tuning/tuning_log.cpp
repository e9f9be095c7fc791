/*
 * Keeps the tuning log's entries and turns them into CSV. AddWrite and AddStep each fill one
 * TuningEntry and pass it to Add, which drops the oldest entry when the log is full. CsvText walks
 * the entries oldest first and writes one fifteen-field row for each, using the small field
 * helpers.
 */
#include "tuning/tuning_log.h"

#include <utility>

#include "format/number_text.h"

namespace tarvel::tuning {
namespace {

// Each field brings its own leading comma, so a row is the time followed by one ",value" per
// column.
void AddField(std::string& row, const std::string& text) {
  row += ',';
  row += text;
}

void AddGains(std::string& row, const std::optional<LoopGains>& gains) {
  for (const float g : {gains ? gains->p : 0.0f, gains ? gains->i : 0.0f, gains ? gains->d : 0.0f})
    AddField(row, gains ? format::DecimalText(g) : std::string());
}

void AddFigure(std::string& row, const std::optional<double>& value) {
  AddField(row, value ? format::DecimalText(*value) : std::string());
}

}  // namespace

void TuningLog::Add(TuningEntry entry) {
  // Popping before pushing keeps the size at most kMaxEntries: the 10001st entry removes the
  // first.
  if (entries_.size() == kMaxEntries) entries_.pop_front();
  entries_.push_back(std::move(entry));
}

void TuningLog::AddWrite(std::string time, int loop, std::optional<LoopGains> before,
                         LoopGains after) {
  Add({.kind = TuningEntry::Kind::kWrite,
       .time = std::move(time),
       .loop = loop,
       .before = before,
       .gains = after,
       .step = {}});
}

void TuningLog::AddStep(std::string time, int loop, const StepFigures& step,
                        std::optional<LoopGains> gains) {
  Add({.kind = TuningEntry::Kind::kStep,
       .time = std::move(time),
       .loop = loop,
       .before = std::nullopt,
       .gains = gains,
       .step = step});
}

std::string CsvText(const TuningLog& log) {
  std::string out =
      "\xEF\xBB\xBF"
      "时间,回路,事件,写入前Pk,写入前Ik,写入前Dk,Pk,Ik,Dk,阶跃起点,阶跃终点,上升时间 s,超调 %,"
      "调节时间 s,稳态误差\r\n";
  for (const TuningEntry& e : log.entries()) {
    const bool write = e.kind == TuningEntry::Kind::kWrite;
    out += e.time;  // the caller's clock text: digits and colons
    AddField(out, std::to_string(e.loop));
    AddField(out, write ? "写入" : "阶跃");
    // A step row passes nullopt here, so its three before-gain fields are empty.
    AddGains(out, write ? e.before : std::nullopt);
    AddGains(out, e.gains);
    if (write) {
      // Six empty fields fill the step columns, so a write row has fifteen fields like the title
      // line.
      out += ",,,,,,";
    } else {
      // The targets came as f32: their shortest f32 texts.
      AddField(out, format::DecimalText(static_cast<float>(e.step.from)));
      AddField(out, format::DecimalText(static_cast<float>(e.step.to)));
      AddFigure(out, e.step.rise_s);
      // Overshoot is always written, as 0 when y never passed 1; the other figures may be empty
      // fields.
      AddField(out, format::DecimalText(e.step.overshoot_pct));
      AddFigure(out, e.step.settling_s);
      AddFigure(out, e.step.steady_error);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tarvel::tuning
