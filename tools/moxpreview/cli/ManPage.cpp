// Writes moxpreview's manual page (roff, section 1) to standard output, from
// the same help texts that `moxpreview help` and `help TEXTURE` print, so the
// page lists every command, texture option and run option of the tables.
// Run at build time; the .deb installs its output.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "moxpreview/cli/CommandLine.h"
#include "textures/Textures.h"

namespace {

// The help texts put each term at column 2 and its wrapped text at column 30.
constexpr std::size_t kTermColumn = 2;
constexpr std::size_t kTextColumn = 30;

struct Entry {
    std::string term;
    std::string text;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Append(std::string& text, const std::string& more)
{
    if (!text.empty() && !more.empty()) text += ' ';
    text += more;
}

// The terms of a list and their texts, the wrapping undone: a line indented
// to the text column continues the entry above it.
std::vector<Entry> Entries(const std::vector<std::string>& lines)
{
    std::vector<Entry> entries;
    for (const std::string& line : lines) {
        if (line.compare(0, kTextColumn, std::string(kTextColumn, ' ')) == 0) {
            if (!entries.empty()) Append(entries.back().text, Trimmed(line));
            continue;
        }
        const bool split = line.size() > kTextColumn && line[kTextColumn - 2] == ' ' &&
                           line[kTextColumn - 1] == ' ' && line[kTextColumn] != ' ';
        if (split)
            entries.push_back({Trimmed(line.substr(kTermColumn, kTextColumn - kTermColumn)),
                               line.substr(kTextColumn)});
        else
            entries.push_back({Trimmed(line), ""});
    }
    return entries;
}

// Text for roff: backslashes and minus signs escaped, a break point after
// each ';' of a long list value, and a line that would start with a control
// character kept as text.
std::string Roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c == ';')
            out += ";\\:";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

void WriteEntries(std::ostream& out, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries)
        out << ".TP\n.B " << Roff(e.term) << "\n" << Roff(e.text) << "\n";
}

// The usage text's parts: the lines under "Usage:", "Textures:" and
// "Run options:", and the closing paragraph.
struct Usage {
    std::vector<std::string> commands, textures, runOptions;
    std::string notes;
};

Usage ParsedUsage(const std::string& text)
{
    Usage usage;
    std::vector<std::string>* section = nullptr;
    for (const std::string& line : Lines(text)) {
        if (line == "Usage:")
            section = &usage.commands;
        else if (line == "Textures:")
            section = &usage.textures;
        else if (line == "Run options:")
            section = &usage.runOptions;
        else if (line.empty())
            section = nullptr;
        else if (section != nullptr)
            section->push_back(line);
        else
            Append(usage.notes, Trimmed(line));
    }
    return usage;
}

// One texture's help: its header paragraph, then its options (the lines
// from the first one that starts with an option name).
void WriteTexture(std::ostream& out, const moxpreview::TextureSpec& texture)
{
    const std::vector<std::string> lines = Lines(moxpreview::TextureHelpText(texture));
    std::size_t first = 0;
    std::string header;
    while (first < lines.size() && lines[first].compare(0, 4, "  --") != 0)
        Append(header, Trimmed(lines[first++]));
    out << ".SS " << Roff(texture.name) << "\n" << Roff(header) << "\n";
    WriteEntries(out, Entries({lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()}));
}

} // namespace

int main()
{
    const Usage usage = ParsedUsage(moxpreview::UsageText());
    std::ostream& out = std::cout;
    out << ".TH MOXPREVIEW 1 \"\" \"moxpreview " MOXPREVIEW_VERSION "\" \"User Commands\"\n"
        // Lines left-aligned: the long list values leave too few spaces to
        // justify a line by.
        << ".ad l\n"
        << ".SH NAME\nmoxpreview \\- renders, lists and live\\-edits the texture presets of "
           "QORMoxShaders\n"
        << ".SH SYNOPSIS\n.nf\n";
    const std::vector<Entry> commands = Entries(usage.commands);
    for (const Entry& e : commands)
        out << Roff(e.term) << "\n";
    out << ".fi\n.SH COMMANDS\n";
    for (const Entry& e : commands)
        if (!e.text.empty()) WriteEntries(out, {e});
    out << ".SH TEXTURES\n";
    WriteEntries(out, Entries(usage.textures));
    out << ".SH \"TEXTURE OPTIONS\"\n";
    for (const moxpreview::TextureSpec& texture : moxpreview::Textures())
        WriteTexture(out, texture);
    out << ".SH \"RUN OPTIONS\"\n";
    WriteEntries(out, Entries(usage.runOptions));
    out << ".SH NOTES\n" << Roff(usage.notes) << "\n";
    return out ? 0 : 1;
}
