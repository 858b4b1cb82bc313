// vorn-cli hunt-merge: the reports of the shards of one hunt made into the
// report of the whole hunt, as if it had run on one machine; with --out, the
// record holders of the whole hunt drawn again from their seeds and saved
// into one folder.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliError.h"
#include "cli/CmdHuntText.h"
#include "cli/Commands.h"
#include "cli/StopSignals.h"
#include "files/ReplaceFile.h"
#include "hunt/HuntRun.h"
#include "loop/Lacet.h"

namespace vorn::cli {
namespace {

using hunt::HuntReport;
using hunt::LoopRecord;

// Draws the record holder again, checks that it is the loop the report
// describes, and saves it as `name` in `dir`.
void SaveRecord(const HuntReport& report, int segments, LoopRecord& record, const std::string& name,
                const std::string& dir)
{
    Lacet lacet;
    // The loop is rebuilt from the method of the plan, the segment count and the recorded seed
    // alone; the index of the record serves only the messages and the file name.
    if (!hunt::MakeHuntLoop(lacet, report.plan.method, segments, record.seed)) {
        throw Failure("cannot draw loop " + std::to_string(record.index) + " of " +
                      std::to_string(segments) + " segments again");
    }
    // The settings of this program are the base, and the bound of the plan replaces theirs only
    // when it is not 0: a plan with 5000 searches with 5000, a plan with 0 keeps what
    // GetSearchSettings gave.
    vorn::SearchSettings search = vorn::GetSearchSettings();
    if (report.plan.maxSquares != 0) {
        search.maxSquares = report.plan.maxSquares;
    }
    lacet.UpDateLacet(search);
    // A stopped search leaves a list that proves nothing, so it is refused even if its size
    // happens to match. With 12 squares in the record and 11 found, the throw comes before the
    // save, and this loop never reaches the folder.
    if (!lacet.Valide || lacet.SearchStopped || lacet.ListCarre.size() != record.squares) {
        throw BadInput("loop " + std::to_string(record.index) + " of " + std::to_string(segments) +
                       " segments drawn again from its seed has " +
                       std::to_string(lacet.ListCarre.size()) + " squares, not the " +
                       std::to_string(record.squares) +
                       " of the reports: they are not of this program's hunt");
    }
    try {
        // The record keeps the bare name, without the folder. When SaveHuntLoop returns false the
        // name is left empty and the merge goes on; only a HuntFailure ends it.
        record.file = hunt::SaveHuntLoop(dir + "/" + name, lacet) ? name : std::string();
    } catch (const hunt::HuntFailure& e) {
        throw Failure(e.what());
    }
}

// The report is changed on the way: each record saved gets its file name, so this must run before
// the report is turned into JSON.
void SaveRecords(HuntReport& report, const std::string& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // If the creation failed, the test stops at ec and is_directory does not overwrite it, which
    // keeps the cause for the message.
    if (ec || !fs::is_directory(dir, ec)) {
        throw Failure("--out: cannot make the folder " + dir +
                      (ec ? ": " + ec.message() : std::string(": not a folder")));
    }
    for (hunt::SegmentsReport& s : report.bySegments) {
        for (LoopRecord& r : s.fewest) {
            SaveRecord(report, s.segments, r, hunt::FewestFileName(s.segments, r.index), dir);
        }
        for (LoopRecord& r : s.most) {
            SaveRecord(report, s.segments, r, hunt::MostFileName(s.segments, r.index), dir);
        }
        // The best ratio may be absent, and is saved only if the plan keeps at least one record:
        // with keepFewest 0 and keepMost 0 it is skipped.
        if (s.bestRatio && report.plan.keepFewest + report.plan.keepMost > 0) {
            SaveRecord(report, s.segments, *s.bestRatio,
                       hunt::RatioFileName(s.segments, s.bestRatio->index), dir);
        }
    }
}

}  // namespace

void AddHuntMergeCommand(CLI::App& app)
{
    struct Options {
        std::vector<std::string> reports;
        std::string output;
        std::string out;
        bool json = false;
    };
    // The callback runs during parsing, after this function has returned, and the options write
    // into these fields; the shared pointer captured by the callback keeps them alive.
    auto options = std::make_shared<Options>();
    CLI::App* cmd = app.add_subcommand(
        "hunt-merge",
        "The reports (hunt --report) of the shards of one hunt merged into the report of the "
        "whole hunt, equal to the report of the same hunt run unsharded; refuses reports of "
        "different hunts and names the shards missing or given twice");
    cmd->add_option("reports", options->reports, "The reports of the shards")
        ->type_name("REPORT.json")
        ->required();
    cmd->add_option("-o,--output", options->output, "Write the merged report to this file")
        ->type_name("FILE");
    cmd->add_option("--out", options->out,
                    "Draw the record holders of the whole hunt again from their seeds and save "
                    "them in this folder (made when missing) as hunt --out names them")
        ->type_name("DIR");
    cmd->add_flag("--json", options->json, "Print the merged report as one JSON object");
    cmd->callback([options] {
        std::vector<HuntReport> reports;
        for (const std::string& path : options->reports) {
            // Reports are read in the order of the paths, so entry i of both lists given to
            // MergeShards belongs to the same file.
            reports.push_back(ReadReportFile(path));
        }
        HuntReport merged;
        try {
            merged = hunt::MergeShards(reports, options->reports);
        } catch (const hunt::ReportError& e) {
            throw BadInput(e.what());
        }
        if (!options->out.empty()) {
            SaveRecords(merged, options->out);
        }
        const std::string json = hunt::ToJson(merged).dump() + '\n';
        // The file is written before anything is printed: a failed write throws and leaves
        // standard output empty.
        if (!options->output.empty() &&
            !vorn::ReplaceFileContents(options->output, json.data(), json.size())) {
            throw Failure("-o: cannot write " + options->output + ": " +
                          vorn::FileErrorText(GetLastError()));
        }
        if (options->json) {
            std::cout << json;
        } else {
            PrintHuntText(std::cout, merged);
        }
        // An incomplete merge is still written and printed in full; the notice goes to the error
        // stream so that the JSON on standard output stays readable by programs.
        if (!merged.complete) {
            std::cerr << "vorn-cli: incomplete: some shards stopped (" << merged.stoppedBy
                      << ") before their end\n";
            NoteIncomplete();
        }
    });
}

}  // namespace vorn::cli
