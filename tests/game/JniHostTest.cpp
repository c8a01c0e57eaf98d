// The JNI host bridge against a real JVM: the test host class is compiled
// with javac at build time and libjvm is loaded here.
#include "GameFixture.h"

#ifdef WIMBREL_HAVE_JNI
#include <dlfcn.h>
#include <jni.h>

#include "jni/JniHost.h"
#endif

// The JVM keeps its internals until the process ends; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjli.so\n"; }

#ifdef WIMBREL_HAVE_JNI

namespace {

constexpr const char* kHost = "wimbrel/test/HostActivity";
constexpr const char* kBareHost = "wimbrel/test/BareHostActivity";

// One JVM per process (a JVM cannot be made twice); nullptr when libjvm
// cannot be loaded, with the reason in *why.
JavaVM* sharedVm(std::string* why) {
    static std::string failure;
    static JavaVM* vm = []() -> JavaVM* {
        void* lib = dlopen(WIMBREL_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            failure = std::string("cannot load ") + WIMBREL_LIBJVM + ": " + dlerror();
            return nullptr;
        }
        using CreateFn = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<CreateFn>(dlsym(lib, "JNI_CreateJavaVM"));
        if (!create) {
            failure = "libjvm has no JNI_CreateJavaVM";
            return nullptr;
        }
        std::string classPath = std::string("-Djava.class.path=") + WIMBREL_JNI_CLASSES;
        std::string options[] = {classPath, "-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData"};
        JavaVMOption opts[5];
        for (int i = 0; i < 5; ++i) opts[i] = JavaVMOption{options[i].data(), nullptr};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 5;
        args.options = opts;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        if (create(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            failure = "JNI_CreateJavaVM failed";
            return nullptr;
        }
        return made;
    }();
    if (why) *why = failure;
    return vm;
}

JNIEnv* envOf(JavaVM* vm) {
    void* env = nullptr;
    vm->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
}

// A view of the JVM that counts the class references the bridge takes and
// gives back; every call is forwarded to the real env.
struct CountingJni {
    static inline JNIEnv* real = nullptr;
    static inline JavaVM* realVm = nullptr;
    static inline int classRefs = 0;
    static inline int released = 0;
    static inline JNINativeInterface_ table{};
    static inline JNIInvokeInterface_ invoke{};
    static inline JNIEnv env{};
    static inline JavaVM vm{};

    static JavaVM* install(JavaVM* target) {
        realVm = target;
        real = envOf(target);
        table = *real->functions;
        table.FindClass = [](JNIEnv*, const char* name) -> jclass {
            jclass c = real->FindClass(name);
            if (c) ++classRefs;
            return c;
        };
        table.GetStaticMethodID = [](JNIEnv*, jclass c, const char* n, const char* s) {
            return real->GetStaticMethodID(c, n, s);
        };
        table.ExceptionCheck = [](JNIEnv*) { return real->ExceptionCheck(); };
        table.ExceptionClear = [](JNIEnv*) { real->ExceptionClear(); };
        table.CallStaticVoidMethodA = [](JNIEnv*, jclass c, jmethodID m, const jvalue* a) {
            real->CallStaticVoidMethodA(c, m, a);
        };
        table.DeleteLocalRef = [](JNIEnv*, jobject o) {
            ++released;
            real->DeleteLocalRef(o);
        };
        table.RegisterNatives = [](JNIEnv*, jclass c, const JNINativeMethod* m, jint n) {
            return real->RegisterNatives(c, m, n);
        };
        env.functions = &table;
        invoke = *target->functions;
        invoke.GetEnv = [](JavaVM*, void** out, jint) -> jint {
            *out = &env;
            return JNI_OK;
        };
        vm.functions = &invoke;
        classRefs = released = 0;
        return &vm;
    }
};

class JniHostTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        std::string why;
        vm = sharedVm(&why);
        if (!vm)
            GTEST_SKIP() << "no usable JDK at run time (" << why
                         << "); the JNI host bridge is not tested here";
        env = envOf(vm);
        ASSERT_NE(env, nullptr);
        setStatic(kHost, "hideCalls", 0);
        setStatic(kHost, "shareCalls", 0);
        setStatic(kBareHost, "shareCalls", 0);
    }
    void TearDown() override {
        if (env) {
            EXPECT_FALSE(env->ExceptionCheck()) << "the bridge left an exception pending";
        }
        GameFixture::TearDown();
    }
    int getStatic(const char* cls, const char* field) {
        jclass c = env->FindClass(cls);
        jint v = env->GetStaticIntField(c, env->GetStaticFieldID(c, field, "I"));
        env->DeleteLocalRef(c);
        return v;
    }
    void setStatic(const char* cls, const char* field, int v) {
        jclass c = env->FindClass(cls);
        env->SetStaticIntField(c, env->GetStaticFieldID(c, field, "I"), v);
        env->DeleteLocalRef(c);
    }
    int64_t lastScore() {
        jclass c = env->FindClass(kHost);
        jlong v = env->GetStaticLongField(c, env->GetStaticFieldID(c, "lastScore", "J"));
        env->DeleteLocalRef(c);
        return v;
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
};

}  // namespace

TEST_F(JniHostTest, CallsThePresentMethods) {
    JniHost host(vm, kHost);
    EXPECT_TRUE(host.callStaticVoidMethod("hideMoreButton", "()V"));
    EXPECT_EQ(getStatic(kHost, "hideCalls"), 1);
    // Through the game's bridge, as launch and the menu call it.
    NativeInterface::setHost(std::make_unique<JniHost>(vm, kHost));
    NativeInterface::hideMoreButton();
    NativeInterface::OpenShareActivityWithScore(0.0f);
    EXPECT_EQ(getStatic(kHost, "hideCalls"), 2);
    EXPECT_EQ(getStatic(kHost, "shareCalls"), 1);
    EXPECT_EQ(lastScore(), 0);
    EXPECT_TRUE(events("host").empty());  // nothing went to the desktop host
}

TEST_F(JniHostTest, PassesTheScoreTruncatedTowardZero) {
    NativeInterface::setHost(std::make_unique<JniHost>(vm, kHost));
    const struct {
        float score;
        int64_t passed;
    } cases[] = {{0.0f, 0}, {2.9f, 2}, {-2.9f, -2}, {-0.99f, 0}, {123456.7f, 123456}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        NativeInterface::OpenShareActivityWithScore(c.score);
        EXPECT_EQ(lastScore(), c.passed);
    }
    EXPECT_EQ(getStatic(kHost, "shareCalls"), 5);
}

TEST_F(JniHostTest, SkipsMissingClassesAndMethodsQuietly) {
    const struct {
        const char* cls;
        const char* method;
        const char* signature;
    } cases[] = {
        {kBareHost, "hideMoreButton", "()V"},               // no such method
        {kBareHost, "OpenShareActivityWithScore", "(J)V"},  // only an (I)V one
        {"wimbrel/test/NoSuchActivity", "hideMoreButton", "()V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method);
        JniHost host(vm, c.cls);
        const bool called = std::string(c.signature) == "()V"
                                ? host.callStaticVoidMethod(c.method, c.signature)
                                : host.callStaticVoidMethodWithLong(c.method, c.signature, 7);
        EXPECT_FALSE(called);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    EXPECT_EQ(getStatic(kBareHost, "shareCalls"), 0);
}

TEST_F(JniHostTest, AHostWithoutHideMoreButtonLaunchesAndPlays) {
    NativeInterface::setHost(std::make_unique<JniHost>(vm, kBareHost));
    launch();
    EXPECT_EQ(screenType(), "MainScreen");
    tapNode(findSpriteByFile("btn_abc.png"));
    EXPECT_EQ(WhichLevel, 4);
    EXPECT_EQ(screenType(), "LoadingScreen");
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniHostTest, ReleasesEveryClassReference) {
    JavaVM* counting = CountingJni::install(vm);
    const char* classes[] = {kHost, kBareHost, "wimbrel/test/NoSuchActivity"};
    for (const char* cls : classes) {
        JniHost host(counting, cls);
        for (int i = 0; i < 3; ++i) {
            host.callStaticVoidMethod("hideMoreButton", "()V");
            host.callStaticVoidMethodWithLong("OpenShareActivityWithScore", "(J)V", i);
        }
        host.registerCallbacks();
    }
    // Two classes found, (3 x 2 calls + 1 registration) each.
    EXPECT_EQ(CountingJni::classRefs, 14);
    EXPECT_EQ(CountingJni::released, CountingJni::classRefs);
    EXPECT_EQ(getStatic(kHost, "hideCalls"), 3);
}

TEST_F(JniHostTest, TheDownloadCallbackShowsItsTexts) {
    JniHost host(vm, kHost);
    ASSERT_TRUE(host.registerCallbacks());
    EXPECT_FALSE(JniHost(vm, "wimbrel/test/NoSuchActivity").registerCallbacks());
    EXPECT_FALSE(env->ExceptionCheck());

    const struct {
        bool success;
        const char* title;
        const char* text;
    } cases[] = {
        {true, "Image Downloaded...", "Image has been downloaded to Gallery..."},
        {false, "", "There is some problem in downloading the Image. Please try after some time."},
    };
    jclass cls = env->FindClass(kHost);
    jmethodID report = env->GetStaticMethodID(cls, "reportDownload", "(Z)V");
    ASSERT_NE(report, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.success);
        engine::Journal::clear();
        env->CallStaticVoidMethod(cls, report, c.success ? JNI_TRUE : JNI_FALSE);
        ASSERT_FALSE(env->ExceptionCheck());
        auto boxes = events("message-box");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].getString("title"), c.title);
        EXPECT_EQ(boxes[0].getString("text"), c.text);
    }
    env->DeleteLocalRef(cls);
}

#else  // no JDK at configure time

TEST(JniHostTest, NeedsAJdk) {
    GTEST_SKIP() << "no JDK (jni.h, javac, libjvm) was found when the build was configured; "
                    "the JNI host bridge is not tested here";
}

#endif
