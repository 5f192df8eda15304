// Helpers of the script front end's tests: compiling through our lua51,
// running the stock reference compilers as subprocesses (support/process.h),
// the corpus.
#ifndef QUARN_TESTS_FRONTEND_CHUNK_SUPPORT_H
#define QUARN_TESTS_FRONTEND_CHUNK_SUPPORT_H

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace frontend_test {

// The outcome of loading one chunk: status 0 with the dumped bytecode (as
// string.dump gives it), or the load's error status with its message.
struct Compiled {
  int status = 0;
  std::string text;
};

Compiled CompileFile(const std::string& path);
Compiled CompileBuffer(const std::string& source, const std::string& chunkname);

// True when a function below the main one of the compiled file is vararg:
// the one place where the stock compiler with `arg` compatibility differs.
bool HasVarargFunction(const std::string& path);

// Each chunk compiled by the stock front end (frontend_ref, one subprocess)
// under the chunk name "=chunk".
std::vector<Compiled> StockCompileChunks(const std::vector<std::string>& chunks);

// Each file compiled by the stock front end as luac compiles it (chunk name
// "@" + path), in one subprocess.
std::vector<Compiled> StockCompileFiles(const std::vector<std::string>& files);

// luac given several files dumps one main function whose sub-functions are
// the files' main functions, each dumped exactly as luac would dump it alone.
// Returns those, each behind the dump's header: the files' own dumps.
std::vector<std::string> SplitCombinedDump(const std::string& dump);

// The .lua files that tests/frontend/corpus.txt names, each once, sorted;
// entries of the list that do not exist go to *missing.
std::vector<std::string> CorpusFiles(std::vector<std::string>* missing = nullptr);

// Runs `source' with the standard libraries and returns the string that the
// chunk returns, or "error: <message>".
std::string RunChunk(const std::string& source);

}  // namespace frontend_test

#endif
