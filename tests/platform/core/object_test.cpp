/*
 * Checks the life of game objects and components by driving a local Engine one Frame at a time:
 * callback order, the death of destroyed handles, lookup by name, copying, and scene loads. A
 * Probe component writes its callbacks into a vector owned by the test, so an order can be
 * compared as a list of strings. Destroy and scene loads take effect inside a later Frame call,
 * which is why assertions sit on both sides of one. The Engine comes before the objects in each
 * test, as they live in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// Entries read "object:callback", as in "a:Awake". The log pointer starts null, so callbacks that
// run before a test attaches a vector are dropped. Deriving from Cloneable is what lets
// Instantiate copy this component together with its value.
struct Probe : Cloneable<Probe> {
  std::vector<std::string>* log = nullptr;
  int value = 0;
  void Say(const std::string& s) {
    if (log) log->push_back(name() + ":" + s);
  }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
};

TEST(Object, AliveTurnsFalseAtTheEndOfTheFrameOfDestroy) {
  Engine e;
  auto go = GameObject::Create("piece");
  auto probe = go->AddComponent<Probe>();
  probe->value = 42;
  auto child = GameObject::Create("child");
  // The child is never destroyed directly; it must go down with its parent.
  child->transform()->SetParent(go->transform());
  Destroy(go);
  EXPECT_TRUE(go.alive());  // still there for the rest of the frame
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(go.alive());
  EXPECT_FALSE(child.alive());
  EXPECT_FALSE(probe.alive());
  // A dead handle compares equal to nullptr even though the component behind it can still be read.
  EXPECT_TRUE(go == nullptr);
  EXPECT_EQ(probe->value, 42);  // fields stay readable
  EXPECT_FALSE(GameObject::Find("piece").alive());
}

TEST(Object, FindMatchesTheWholeNameAndSkipsInactiveObjects) {
  Engine e;
  auto parent = GameObject::Create("FreeCoinButton");
  auto child = GameObject::Create("close");
  child->transform()->SetParent(parent->transform());
  // This name spells the path from parent to child. A Find that walked paths would return "close",
  // and one that ignored the active state would return this object, so an empty result rules out
  // both.
  auto asleep = GameObject::Create("FreeCoinButton/close");
  asleep->SetActive(false);
  EXPECT_FALSE(GameObject::Find("FreeCoinButton/close").alive())
      << "no path, and not an inactive one";
  auto literal = GameObject::Create("FreeCoinButton/close");
  EXPECT_EQ(GameObject::Find("FreeCoinButton/close").get(), literal.get());
  // Looked up once before the object exists, so that the later hit can only be main2. The
  // parentheses and the digit count as plain characters.
  EXPECT_EQ(GameObject::Find("MainButton(2)").get(), nullptr);
  auto main2 = GameObject::Create("MainButton(2)");
  EXPECT_EQ(GameObject::Find("MainButton(2)").get(), main2.get());
}

TEST(Object, LifecycleOrder) {
  std::vector<std::string> log;  // outlives the engine, whose shutdown still logs
  Engine e;
  auto go = GameObject::Create("a");
  // Deactivating before AddComponent holds Awake back until the log is attached. On an active
  // object Awake and OnEnable would run inside AddComponent and be lost.
  go->SetActive(false);
  auto p = go->AddComponent<Probe>();
  p->log = &log;
  EXPECT_TRUE(log.empty());  // no Awake while inactive
  go->SetActive(true);
  // The first active frame gives Start and Update, the second only Update, hence two Updates in
  // the expected list. OnDisable comes from the deactivation, so destroying the inactive object
  // adds OnDestroy alone.
  e.Frame(1.0 / 60, 1.0 / 60);
  e.Frame(1.0 / 60, 1.0 / 60);
  go->SetActive(false);
  Destroy(go);
  e.Frame(1.0 / 60, 1.0 / 60);
  std::vector<std::string> want{"a:Awake",  "a:OnEnable",  "a:Start",    "a:Update",
                                "a:Update", "a:OnDisable", "a:OnDestroy"};
  EXPECT_EQ(log, want);
}

TEST(Object, ComponentDisabledSkipsUpdate) {
  std::vector<std::string> log;  // outlives the engine, whose shutdown still logs
  Engine e;
  auto go = GameObject::Create("a");
  auto p = go->AddComponent<Probe>();
  p->log = &log;
  e.Frame(1.0 / 60, 1.0 / 60);
  // Only the component is switched off; its object stays active. The second frame therefore adds
  // no Update, and the list ends with OnDisable.
  p->SetEnabled(false);
  e.Frame(1.0 / 60, 1.0 / 60);
  // Awake and OnEnable ran inside AddComponent, before the log was attached.
  EXPECT_EQ(log, (std::vector<std::string>{"a:Start", "a:Update", "a:OnDisable"}));
}

TEST(Object, InstantiateCopiesComponentsAndChildren) {
  Engine e;
  auto tpl = GameObject::Create("tpl");
  tpl->layer = 8;
  tpl->transform()->SetLocalEulerAngles({0, 180, 0});
  // The default is 0, so a 7 in the copy can only have come from the template.
  tpl->AddComponent<Probe>()->value = 7;
  auto kid = GameObject::Create("kid");
  kid->transform()->SetParent(tpl->transform());
  kid->transform()->SetLocalPosition({1, 2, 3});

  auto copy = Instantiate(tpl);
  ASSERT_TRUE(copy.alive());
  EXPECT_NE(copy.get(), tpl.get());
  EXPECT_EQ(copy->layer, 8);
  EXPECT_EQ(copy->GetComponent<Probe>()->value, 7);
  EXPECT_NE(copy->GetComponent<Probe>().get(), tpl->GetComponent<Probe>().get());
  // An assertion rather than an expectation, because GetChild(0) below needs a child to exist.
  ASSERT_EQ(copy->transform()->childCount(), 1);
  EXPECT_EQ(copy->transform()->GetChild(0)->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->transform()->localEulerAngles(), Vector3(0, 180, 0));
}

// A component written without Cloneable: Instantiate cannot copy it.
struct NoCopyProbe : Component {};

TEST(Object, InstantiateReportsAComponentItCannotCopyOncePerType) {
  Engine e;
  LogCapture log;
  auto tpl = GameObject::Create("tpl");
  // The copyable component stands beside the other one to show that a failed copy does not cost
  // the object its remaining components.
  tpl->AddComponent<Probe>();
  tpl->AddComponent<NoCopyProbe>();
  auto first = Instantiate(tpl);
  auto second = Instantiate(tpl);
  for (const auto& copy : {first, second}) {
    EXPECT_TRUE(copy->GetComponent<Probe>());
    EXPECT_FALSE(copy->GetComponent<NoCopyProbe>());
  }
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 is a prefix test: it gives 0 only if the line starts with this text, and
  // whatever follows is left free.
  EXPECT_EQ(log.lines()[0].rfind(
                "[engine.instantiate-uncopied] engine::(anonymous namespace)::NoCopyProbe "
                "on \"tpl\"",
                0),
            0u)
      << log.lines()[0];
}

TEST(Scene, LoadReplacesTheSceneAndKeepsPersistentObjects) {
  Engine e;
  int builds = 0;
  SceneManager::RegisterScene("Next", [&] {
    // Counts how often the scene is built: 1 after the asynchronous load, 2 after the synchronous
    // one.
    ++builds;
    GameObject::Create("fresh");
  });
  auto keep = GameObject::Create("manager");
  DontDestroyOnLoad(keep);
  auto gone = GameObject::Create("old");
  auto op = SceneManager::LoadSceneAsync("Next");
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_FALSE(op->isDone);  // asynchronous: one frame of loading
  EXPECT_TRUE(gone.alive());
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(gone.alive());
  EXPECT_TRUE(keep.alive());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Next");
  EXPECT_TRUE(GameObject::Find("fresh").alive());

  SceneManager::LoadScene("Next");  // synchronous: applied at the end of this frame
  e.Frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(keep.alive());
}

}  // namespace
}  // namespace engine
