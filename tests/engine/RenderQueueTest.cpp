// The render queue on its own: where batches break, the draw calls a queue
// is predicted to need against those rendering makes, and the order custom
// commands and nested groups run in.
#include <gtest/gtest.h>

#include <sstream>

#include "RenderTestSupport.h"

using namespace engine;
using namespace rendertest;

namespace {

// A queue written as tokens, each KIND[*COUNT][@Z]:
//   T textured quads, A alpha-only quads, P additive textured quads,
//   c a custom command, ( and ) a nested group.
struct QueueCase {
    const char* name;
    const char* queue;
    int expectedCalls;
    int expectedQuads;
    const char* expectedTrace;  // customs run "c", groups "<" ... ">"
};
// gtest finds this by overload and shows the case's name in a failure instead of the bytes of the
// struct.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class RenderQueue : public RenderFixture, public ::testing::WithParamInterface<QueueCase> {
protected:
    // Tokens are split at blanks and only the first character picks the kind, so a bracket needs a
    // blank after it: "(T" would open a group and drop the quad.
    void queue(const std::string& text) {
        std::istringstream in(text);
        std::string token;
        while (in >> token) {
            const char kind = token[0];
            size_t count = 1;
            float z = 0.f;
            if (auto star = token.find('*'); star != std::string::npos)
                count = std::stoul(token.substr(star + 1));
            // The count's stoul stops at the @, so T*3@2 reads as 3 quads at z 2. Left out, the
            // count is 1 and z is 0.
            if (auto at = token.find('@'); at != std::string::npos) z = std::stof(token.substr(at + 1));
            switch (kind) {
                case 'T':
                case 'A':
                case 'P': {
                    const std::vector<Quad> quads(count, square());
                    const Shader shader = kind == 'A' ? Shader::AlphaOnly : Shader::Textured;
                    const BlendFunc blend =
                        kind == 'P' ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED;
                    // The quads of one token go in as a single command. The texture is null for
                    // all of them, so batches can only differ by shader and blend.
                    renderer().addQuads(z, nullptr, blend, shader, quads.data(), quads.size());
                    break;
                }
                case 'c':
                    renderer().addCustom(z, [this] { trace_ += "c"; });
                    break;
                case '(':
                    renderer().pushGroup(
                        z, [this] { trace_ += "<"; }, [this] { trace_ += ">"; });
                    break;
                case ')':
                    renderer().popGroup();
                    break;
                default:
                    // FAIL returns from this function only; the test body goes on with the tokens
                    // queued so far.
                    FAIL() << "unknown token " << token;
            }
        }
    }

    static Quad square() {
        Quad q;
        q.bl.pos = {10, 10};
        q.br.pos = {20, 10};
        q.tl.pos = {10, 20};
        q.tr.pos = {20, 20};
        for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->color = Color4B(255, 255, 255, 255);
        return q;
    }

    std::string trace_;
};

// The prediction has to come first, since rendering leaves the queue empty, as the last check
// demands. The trace is compared in between to show that no callback ran early.
TEST_P(RenderQueue, PredictionAndRenderingAgree) {
    const QueueCase& c = GetParam();
    queue(c.queue);
    EXPECT_EQ(renderer().predictDrawCalls(), c.expectedCalls);
    EXPECT_EQ(trace_, "") << "predicting runs nothing";
    renderer().resetFrameStats();
    renderer().render();
    EXPECT_EQ(renderer().drawCalls(), c.expectedCalls);
    EXPECT_EQ(renderer().quadCount(), c.expectedQuads);
    EXPECT_EQ(trace_, c.expectedTrace);
    EXPECT_EQ(renderer().queuedCommands(), 0u);
}

// In "T ( T T c T ) T" the calls are the outer T, the two inner ones together, the T after c and
// the last T: 4 calls for 5 quads. In "(@1 c ) c@0" the outer c runs first, and the inner one
// stays in its group although its own z is 0. A batch holds 16383 quads, so 16384 split into 16383
// and 1.
INSTANTIATE_TEST_SUITE_P(
    Render, RenderQueue,
    ::testing::Values(QueueCase{"one_kind_is_one_call", "T@0 T@1 T@2", 1, 3, ""},
                      QueueCase{"shader_breaks_the_batch", "T A T", 3, 3, ""},
                      QueueCase{"blend_breaks_the_batch", "T P T", 3, 3, ""},
                      QueueCase{"z_order_brings_a_kind_together", "T@0 A@1 T@0", 2, 3, ""},
                      QueueCase{"custom_breaks_the_batch", "T c T", 2, 2, "c"},
                      QueueCase{"group_breaks_and_batches_inside", "T ( T T c T ) T", 4, 5, "<c>"},
                      QueueCase{"nested_groups_run_inside_out", "( T ( A ) T )", 3, 3, "<<>>"},
                      QueueCase{"empty_group_still_breaks", "T ( ) T", 2, 2, "<>"},
                      QueueCase{"group_sorts_by_its_z", "(@1 c ) c@0", 0, 0, "c<c>"},
                      QueueCase{"a_full_batch_is_one_call", "T*16383", 1, 16383, ""},
                      QueueCase{"one_more_quad_is_a_second_call", "T*16384", 2, 16384, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
