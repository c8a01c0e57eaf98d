// Every spoken clip of the build through an independent recogniser
// (pocketsphinx with its general US English model). Each clip is decoded as
// the game plays it and recognised against a grammar of its group's phrases,
// all taken from the manifest, so the test asks "which of these did it say?"
// the way a child tells the letters apart. Open recognition, with the general
// language model, scores the words of every clip.
#include <gtest/gtest.h>
#include <jsgf.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "FamilyVoices.h"

using namespace assettest;

namespace {

const std::string kModel = WIMBREL_POCKETSPHINX_MODEL;

// The clip as the recogniser wants it: 16 kHz, 16 bit, with a little silence
// before and after (the clips are trimmed close).
std::vector<int16_t> recogniserInput(const std::string& file) {
    const std::vector<float> in = decodeMp3(file).gapless();
    constexpr int half = 32;
    constexpr double cutoff = 7600.0 / 22050;  // of the input's Nyquist frequency
    const long n = long(in.size()), m = long(double(n) * 16000 / 44100);
    std::vector<int16_t> out(3200, 0);
    for (long j = 0; j < m; ++j) {
        const double t = double(j) * 44100 / 16000;
        const long c = long(std::floor(t));
        double s = 0;
        for (long i = c - half + 1; i <= c + half; ++i) {
            if (i < 0 || i >= n) continue;
            const double x = t - double(i);
            const double sinc = x == 0 ? cutoff : std::sin(M_PI * cutoff * x) / (M_PI * x);
            s += in[size_t(i)] * sinc * (0.5 + 0.5 * std::cos(M_PI * x / half));
        }
        out.push_back(int16_t(std::clamp(s * 32767, -32768.0, 32767.0)));
    }
    out.insert(out.end(), 3200, 0);
    return out;
}

struct Clip {
    std::string file, heard, group;
};

std::vector<Clip> spokenClips() {
    std::vector<Clip> v;
    for (const assetgen::Asset& a : assetgen::manifest())
        if (!a.speechGroup.empty()) v.push_back({a.name, a.heard, a.speechGroup});
    return v;
}

// A JSGF grammar that accepts exactly one of the phrases.
std::string grammar(const std::vector<std::string>& phrases) {
    std::string g = "#JSGF V1.0;\ngrammar clips;\npublic <clip> = ";
    for (size_t i = 0; i < phrases.size(); ++i) g += (i ? " | ( " : "( ") + phrases[i] + " )";
    return g + ";\n";
}

class Recogniser {
public:
    Recogniser() {
        config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (kModel + "/en-us/en-us").c_str(), "-dict",
                              (kModel + "/en-us/cmudict-en-us.dict").c_str(), "-logfn", "/dev/null",
                              // The front end's noise estimate (for noise
                              // removal and for finding the speech) carries
                              // from one utterance into the next: both off,
                              // so no clip is heard through the ones before.
                              "-remove_noise", "no", "-remove_silence", "no", nullptr);
        if (config_) ps_ = ps_init(config_);
    }
    ~Recogniser() {
        if (ps_) ps_free(ps_);
        if (config_) cmd_ln_free_r(config_);
    }
    bool ok() const { return ps_ != nullptr; }
    // Parsed here rather than by ps_set_jsgf_string, which never frees the
    // parsed grammar (the leak checker of the sanitizer build would fail it).
    bool addGrammar(const std::string& name, const std::vector<std::string>& phrases) {
        jsgf_t* jsgf = jsgf_parse_string(grammar(phrases).c_str(), nullptr);
        if (!jsgf) return false;
        jsgf_rule_t* rule = jsgf_get_public_rule(jsgf);
        fsg_model_t* fsg =
            rule ? jsgf_build_fsg(jsgf, rule, ps_get_logmath(ps_), float(cmd_ln_float32_r(config_, "-lw")))
                 : nullptr;
        const bool ok = fsg && ps_set_fsg(ps_, name.c_str(), fsg) == 0;
        if (fsg) fsg_model_free(fsg);  // the decoder keeps its own reference
        jsgf_grammar_free(jsgf);
        return ok;
    }
    bool addOpen(const std::string& name) {
        return ps_set_lm_file(ps_, name.c_str(), (kModel + "/en-us/en-us.lm.bin").c_str()) == 0;
    }
    // The best hypothesis, each clip a whole utterance.
    std::string hear(const std::string& search, const std::vector<int16_t>& pcm, int* score = nullptr) {
        ps_set_search(ps_, search.c_str());
        ps_start_utt(ps_);
        ps_process_raw(ps_, pcm.data(), pcm.size(), FALSE, TRUE);
        ps_end_utt(ps_);
        int32 s = 0;
        const char* hyp = ps_get_hyp(ps_, &s);
        if (score) *score = s;
        return hyp ? hyp : "";
    }

private:
    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* ps_ = nullptr;
};

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) {
        const size_t paren = x.find('(');  // alternative pronunciations: "a(2)"
        w.push_back(paren == std::string::npos ? x : x.substr(0, paren));
    }
    return w;
}

// Words of `ref` found, in order, in `hyp` (longest common subsequence).
size_t wordsMatched(const std::vector<std::string>& ref, const std::vector<std::string>& hyp) {
    std::vector<std::vector<size_t>> l(ref.size() + 1, std::vector<size_t>(hyp.size() + 1, 0));
    for (size_t i = 1; i <= ref.size(); ++i)
        for (size_t k = 1; k <= hyp.size(); ++k)
            l[i][k] = ref[i - 1] == hyp[k - 1] ? l[i - 1][k - 1] + 1 : std::max(l[i - 1][k], l[i][k - 1]);
    return l[ref.size()][hyp.size()];
}

// The least share of clips heard right, per group and overall, and of the
// words heard by open recognition (docs/assets.md has the figures): letters
// 24 of 26, every number, 32 of 33 animals.
const std::map<std::string, double> kTargets = {
    {"letters", 0.92}, {"letter words", 0.96}, {"numbers", 1.0}, {"animals", 0.95}, {"prompts", 0.90},
};
constexpr double kAllTarget = 0.96, kOpenWordsTarget = 0.60;

TEST(Intelligibility, EveryGroupIsHeardAsWhatItSays) {
    const std::vector<Clip> clips = spokenClips();
    ASSERT_GE(clips.size(), 129u);
    std::map<std::string, std::vector<std::string>> phrases;
    for (const Clip& c : clips) {
        auto& p = phrases[c.group];
        if (std::find(p.begin(), p.end(), c.heard) == p.end()) p.push_back(c.heard);
    }
    for (const auto& [group, target] : kTargets) EXPECT_TRUE(phrases.count(group)) << "no clips in " << group;
    Recogniser rec;
    ASSERT_TRUE(rec.ok()) << "pocketsphinx did not start with the model in " << kModel;
    for (const auto& [group, p] : phrases) {
        EXPECT_TRUE(kTargets.count(group)) << "no target for the group " << group;
        ASSERT_TRUE(rec.addGrammar(group, p)) << "the grammar of " << group << " does not load";
    }
    ASSERT_TRUE(rec.addOpen("open"));

    std::map<std::string, std::pair<int, int>> right;  // group: right, all
    size_t wordsRight = 0, wordsAll = 0;
    for (const Clip& c : clips) {
        const std::vector<int16_t> pcm = recogniserInput(c.file);
        const std::string heard = rec.hear(c.group, pcm);
        const bool ok = words(heard) == words(c.heard);
        right[c.group].first += ok;
        right[c.group].second += 1;
        if (!ok)
            std::printf("heard wrong: %s (%s) \"%s\" as \"%s\"\n", c.file.c_str(), c.group.c_str(),
                        c.heard.c_str(), heard.c_str());
        const auto ref = words(c.heard);
        wordsRight += wordsMatched(ref, words(rec.hear("open", pcm)));
        wordsAll += ref.size();
    }
    int allRight = 0, all = 0;
    for (const auto& [group, score] : right) {
        const double share = double(score.first) / score.second;
        std::printf("%-13s %3d of %3d  %5.1f %%\n", group.c_str(), score.first, score.second, 100 * share);
        allRight += score.first;
        all += score.second;
        const auto t = kTargets.find(group);
        if (t != kTargets.end()) {
            EXPECT_GE(share, t->second) << group << " heard right too rarely";
        }
    }
    const double allShare = double(allRight) / all, open = double(wordsRight) / double(wordsAll);
    std::printf("%-13s %3d of %3d  %5.1f %%\nopen words    %3zu of %3zu  %5.1f %%\n", "all", allRight, all,
                100 * allShare, wordsRight, wordsAll, 100 * open);
    EXPECT_GE(allShare, kAllTarget);
    EXPECT_GE(open, kOpenWordsTarget);
}

// The score may not depend on the order the clips are heard in: a group heard
// forwards and backwards by one decoder each, and a clip by a fresh decoder,
// give every clip the same hypothesis and score.
TEST(Intelligibility, RecognitionDoesNotDependOnWhatCameBefore) {
    std::vector<Clip> clips;
    for (const Clip& c : spokenClips())
        if (c.group == "letters") clips.push_back(c);
    ASSERT_EQ(clips.size(), 26u);
    std::vector<std::string> phrases;
    std::vector<std::vector<int16_t>> pcm;
    for (const Clip& c : clips) {
        phrases.push_back(c.heard);
        pcm.push_back(recogniserInput(c.file));
    }
    auto hearAll = [&](bool backwards) {
        Recogniser rec;
        EXPECT_TRUE(rec.ok() && rec.addGrammar("letters", phrases) && rec.addOpen("open"));
        std::vector<std::pair<std::string, int>> out(pcm.size());
        for (size_t k = 0; k < pcm.size(); ++k) {
            const size_t i = backwards ? pcm.size() - 1 - k : k;
            out[i].first = rec.hear("letters", pcm[i], &out[i].second);
            rec.hear("open", pcm[i]);  // the other search in between, as the big test does
        }
        return out;
    };
    const auto forwards = hearAll(false), backwards = hearAll(true);
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(clips[i].file);
        EXPECT_FALSE(forwards[i].first.empty());
        EXPECT_EQ(forwards[i], backwards[i]);
    }
    Recogniser fresh;
    ASSERT_TRUE(fresh.ok() && fresh.addGrammar("letters", phrases));
    const size_t last = clips.size() - 1;
    int score = 0;
    EXPECT_EQ(fresh.hear("letters", pcm[last], &score), forwards[last].first);
    EXPECT_EQ(score, forwards[last].second);
}

}  // namespace

// A grown-up's take goes through trimming and levelling before the boards
// play it. Each generated clip stands in for the take: 20 dB down, at the
// capture's rate, after and before room noise. The processed take must still
// be heard as what it says, as often as the clips themselves are.
TEST(Intelligibility, AFamilyTakeIsStillHeardAfterTrimAndLevelling) {
    struct Take {
        std::string file, heard, group;
        std::vector<int16_t> pcm;
    };
    std::vector<Take> takes;
    std::map<std::string, std::vector<std::string>> phrases;
    for (const Clip& c : spokenClips()) {
        auto& p = phrases[c.group];
        if (std::find(p.begin(), p.end(), c.heard) == p.end()) p.push_back(c.heard);
        const familyvoices::Item* item = familyvoices::findItem(c.file);
        if (!item) continue;
        const std::vector<float> in = decodeMp3(c.file).gapless();
        std::vector<int16_t> take;
        auto noise = [&](int n) {
            for (int i = 0; i < n; ++i) take.push_back(int16_t(int(unsigned(i) * 7919u % 11u) - 5));
        };
        noise(familyvoices::kRate * 6 / 10);
        // 44.1 kHz to 22.05 kHz: pairs averaged, a plain low-pass.
        for (size_t i = 0; i + 1 < in.size(); i += 2)
            take.push_back(int16_t(std::clamp((in[i] + in[i + 1]) * 0.5 * 0.1 * 32767, -32768.0, 32767.0)));
        noise(familyvoices::kRate * 4 / 10);
        const std::vector<int16_t> out = familyvoices::processTake(take, item->slot);
        // To the recogniser's 16 kHz, with silence either side.
        std::vector<int16_t> pcm(3200, 0);
        const size_t n = out.size() * 16000 / familyvoices::kRate;
        for (size_t j = 0; j + 1 < n; ++j) {
            const double t = double(j) * familyvoices::kRate / 16000;
            const size_t i = size_t(t);
            const double f = t - double(i);
            pcm.push_back(int16_t(i + 1 < out.size() ? out[i] * (1 - f) + out[i + 1] * f : out[i]));
        }
        pcm.insert(pcm.end(), 3200, 0);
        takes.push_back({c.file, c.heard, c.group, std::move(pcm)});
    }
    ASSERT_GE(takes.size(), 100u);
    Recogniser rec;
    ASSERT_TRUE(rec.ok()) << "pocketsphinx did not start with the model in " << kModel;
    for (const auto& [group, p] : phrases) ASSERT_TRUE(rec.addGrammar(group, p)) << group;
    std::map<std::string, std::pair<int, int>> right;
    for (const Take& t : takes) {
        const std::string heard = rec.hear(t.group, t.pcm);
        const bool ok = words(heard) == words(t.heard);
        right[t.group].first += ok;
        right[t.group].second += 1;
        if (!ok)
            std::printf("take heard wrong: %s \"%s\" as \"%s\"\n", t.file.c_str(), t.heard.c_str(),
                        heard.c_str());
    }
    for (const auto& [group, score] : right) {
        const double share = double(score.first) / score.second;
        std::printf("takes: %-13s %3d of %3d  %5.1f %%\n", group.c_str(), score.first, score.second,
                    100 * share);
        EXPECT_GE(share, kTargets.at(group)) << group << " takes heard right too rarely";
    }
}
