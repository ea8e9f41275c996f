#include "render/param_snapshot.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "render/pending_file.h"

namespace render {
namespace {

void AppendQuoted(const std::string& s, std::string* out) {
    *out += '"';
    for (const char c : s) {
        switch (c) {
            case '"': *out += "\\\""; break;
            case '\\': *out += "\\\\"; break;
            case '\n': *out += "\\n"; break;
            case '\t': *out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    *out += buf;
                } else {
                    *out += c;
                }
        }
    }
    *out += '"';
}

// The nearest item: a host may hand back a value that is not exactly an item's.
const headless::ParamItem* NearestItem(const headless::ParamInfo& p, float value) {
    const headless::ParamItem* best = nullptr;
    for (const headless::ParamItem& item : p.items)
        if (best == nullptr || std::fabs(item.value - value) < std::fabs(best->value - value)) best = &item;
    return best;
}

// A reader for the one shape of file above: an object whose "parameters"
// member is an object of strings, numbers and booleans. Other members of the
// outer object are skipped whatever they hold, so a file may carry notes.
class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    bool Read(std::vector<std::string>* settings, std::string* error) {
        bool found = false;
        bool ok = Expect('{');
        if (ok && !Peek('}')) {
            do {
                std::string key;
                ok = String(&key) && Expect(':');
                if (!ok) break;
                if (key == "parameters") {
                    found = true;
                    ok = Parameters(settings);
                } else {
                    ok = SkipValue(0);
                }
            } while (ok && Accept(','));
        }
        ok = ok && Expect('}');
        Blank();
        if (ok && pos_ != s_.size()) ok = Fail("text after the closing brace");
        if (ok && !found) ok = Fail("no \"parameters\" object");
        if (!ok) *error = "line " + std::to_string(Line()) + ": " + why_;
        return ok;
    }

private:
    bool Parameters(std::vector<std::string>* settings) {
        if (!Expect('{')) return false;
        if (Accept('}')) return true;
        do {
            std::string name, value;
            if (!String(&name) || !Expect(':')) return false;
            Blank();
            if (Peek('"')) {
                if (!String(&value)) return false;
            } else if (Word("true")) {
                value = "on";
            } else if (Word("false")) {
                value = "off";
            } else if (!Number(&value)) {
                return Fail("the value of \"" + name + "\" is not a string, number, true or false");
            }
            settings->push_back(name + "=" + value);
        } while (Accept(','));
        return Expect('}');
    }

    bool SkipValue(int depth) {
        if (depth > 32) return Fail("nested too deeply");
        Blank();
        std::string ignored;
        if (Peek('"')) return String(&ignored);
        if (Word("true") || Word("false") || Word("null")) return true;
        const char open = pos_ < s_.size() ? s_[pos_] : '\0';
        if (open == '{' || open == '[') {
            const char close = open == '{' ? '}' : ']';
            ++pos_;
            if (Accept(close)) return true;
            do {
                if (open == '{' && (!String(&ignored) || !Expect(':'))) return false;
                if (!SkipValue(depth + 1)) return false;
            } while (Accept(','));
            return Expect(close);
        }
        return Number(&ignored) || Fail("a value was expected");
    }

    bool String(std::string* out) {
        if (!Expect('"')) return false;
        out->clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character inside a string");
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (pos_ >= s_.size()) break;
            const char e = s_[pos_++];
            switch (e) {
                case '"': case '\\': case '/': *out += e; break;
                case 'n': *out += '\n'; break;
                case 't': *out += '\t'; break;
                case 'r': *out += '\r'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'u': {
                    unsigned code = 0;
                    if (pos_ + 4 > s_.size() || std::sscanf(s_.c_str() + pos_, "%4x", &code) != 1)
                        return Fail("a bad \\u escape");
                    pos_ += 4;
                    // Parameter names and labels are ASCII; anything else
                    // still needs to come out as valid UTF-8.
                    if (code < 0x80) {
                        *out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        *out += static_cast<char>(0xC0 | (code >> 6));
                        *out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        *out += static_cast<char>(0xE0 | (code >> 12));
                        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        *out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default: return Fail(std::string("an unknown escape \\") + e);
            }
        }
        return Fail("a string is not closed");
    }

    bool Number(std::string* out) {
        Blank();
        const size_t start = pos_;
        while (pos_ < s_.size() && std::strchr("+-0123456789.eE", s_[pos_]) != nullptr) ++pos_;
        if (pos_ == start) return false;
        *out = s_.substr(start, pos_ - start);
        return true;
    }

    bool Word(const char* w) {
        const size_t n = std::strlen(w);
        if (s_.compare(pos_, n, w) != 0) return false;
        pos_ += n;
        return true;
    }

    void Blank() {
        while (pos_ < s_.size() && std::strchr(" \t\r\n", s_[pos_]) != nullptr) ++pos_;
    }
    bool Peek(char c) {
        Blank();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool Accept(char c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }
    bool Expect(char c) { return Accept(c) || Fail(std::string("'") + c + "' expected"); }
    bool Fail(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    int Line() const {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
        return line;
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string why_;
};

}  // namespace

std::string SnapshotJson(const std::string& plugin_name, const std::vector<headless::ParamInfo>& params,
                         const std::vector<float>& values) {
    std::string out = "{\n  \"plugin\": ";
    AppendQuoted(plugin_name, &out);
    out += ",\n  \"parameters\": {";
    bool first = true;
    for (size_t i = 0; i < params.size() && i < values.size(); ++i) {
        const headless::ParamInfo& p = params[i];
        std::string value;
        if (p.type == ffgl::kParamOption && !p.items.empty()) {
            AppendQuoted(NearestItem(p, values[i])->label, &value);
        } else if (p.type == ffgl::kParamBoolean) {
            value = values[i] >= 0.5f ? "true" : "false";
        } else if (p.type == ffgl::kParamEvent || p.type == ffgl::kParamText || p.type == ffgl::kParamFile ||
                   p.type == ffgl::kParamBuffer) {
            continue;
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(values[i]));  // a float's every digit
            value = buf;
        }
        out += first ? "\n    " : ",\n    ";
        first = false;
        AppendQuoted(p.name, &out);
        out += ": " + value;
    }
    out += "\n  }\n}\n";
    return out;
}

bool ParseSnapshot(const std::string& text, std::vector<std::string>* settings, std::string* error) {
    std::vector<std::string> parsed;
    Reader reader(text);
    if (!reader.Read(&parsed, error)) return false;
    *settings = std::move(parsed);
    return true;
}

bool ReadSnapshotFile(const std::string& path, std::vector<std::string>* settings, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read parameter file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (!ParseSnapshot(text.str(), settings, &why)) {
        *error = "parameter file '" + path + "' is not a parameter snapshot: " + why;
        return false;
    }
    return true;
}

bool WriteSnapshotFile(const std::string& path, const std::string& json, std::string* error) {
    PendingFile file;
    Status status = file.Reserve(path);
    if (status.ok()) {
        std::FILE* f = std::fopen(file.TempPath().c_str(), "wb");
        bool written = f != nullptr && std::fwrite(json.data(), 1, json.size(), f) == json.size();
        if (f != nullptr) written = std::fclose(f) == 0 && written;
        status = written ? file.Commit() : Fail(kExitOutput, "cannot write '" + path + "': " + std::strerror(errno));
    }
    if (!status.ok()) *error = status.message;
    return status.ok();
}

}  // namespace render
