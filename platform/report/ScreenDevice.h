#pragma once
// The screen device as a report sees it: the viewer it prints to. The viewer itself is a
// widget and lives in the window part of the engine; a report only asks it for a new run and
// lets go of it when the report goes, so the engine links no widgets.
namespace plat::report {

class Report;

class ScreenDevice {
public:
    // Attaches the report (nullptr lets go of it).
    virtual void setReport(Report* report) = 0;
    // Starts a new run of the attached report and shows its first page.
    virtual void generate() = 0;

protected:
    ~ScreenDevice() = default; // not owned through this interface
};

} // namespace plat::report
