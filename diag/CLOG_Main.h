// The program's log: one text file named after the executable, opened at the
// first entry of a run, plus an in-memory copy of every entry.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>

class CLOG {
public:
    // The one log object; built by the first call with CLOG(name), later
    // calls ignore the name. Everything in the program passes a null name.
    static CLOG& Instance(char* name);

    // Opens the file name + ".log" (a null name: the executable's name) and
    // writes the framed title.
    explicit CLOG(char* name);
    // A log that writes nowhere but to l_Msgs and the observer.
    CLOG();
    virtual ~CLOG();

    CLOG(const CLOG&) = delete;
    CLOG& operator=(const CLOG&) = delete;

    CLOG& Logger(const char* tag);
    CLOG& LoggerDebug(const char* tag, const int& number);
    CLOG& LoggerLoop();

    template <typename T>
    CLOG& operator<<(const T& value)
    {
        if (!Operator) {
            return *this;
        }
        if constexpr (std::is_pointer_v<T>) {
            if (value == nullptr) {
                // A null text would leave both streams failed for good.
                return *this;
            }
        }
        if (pNotify != nullptr) {
            std::ostringstream text;
            text << value;
            l_Msgs << text.str();
            LogFile << text.str();
            pNotify->Notify(text.str());
        } else {
            l_Msgs << value;
            LogFile << value;
        }
        return *this;
    }

    static void ActivateDebugLog();
    static void UnactivateDebugLog();

    // Keeps the one log object (Instance) from opening its file: a
    // command-line run that was not asked for a log. Entries still reach
    // l_Msgs and the observer. Call it before the first entry.
    static void DisableFile();
    static bool FileDisabled();

    virtual void Notify(const std::string& text);

    // The log name a module path gives: its last path element up to the last
    // point of that element (all of it when it has none).
    static std::string NameFromModulePath(const std::string& modulePath);

    std::ofstream LogFile;

    static bool Debug;
    static bool Operator;
    static CLOG* pNotify;
    static std::ostringstream l_Msgs;

private:
    CLOG(char* name, bool openFile);
    void WriteHead(const std::string& head);
};
