#pragma once
// A full pull this computer owes itself, noted in the per-user database so
// that a kill or a failed request does not lose it. A folder deleted here that
// the service kept (another device changed it meanwhile) loses its rows here,
// while what it holds is mostly older than the stored version: no later pull
// from that version lists it, only a full pull does, and the tasks a full pull
// queues live in memory. A change the down side gave up on after its tries
// owes one too: nothing else asks for it again. The debt stays until a full
// pull that began after it has listed the service and the engine has since
// run everything it queued; a run that starts with the debt standing makes a
// full pull first, and a run that goes idle with it standing unlisted asks
// for the pull again.
#include <juce_core/juce_core.h>

class OwedFullPull {
 public:
  // Notes the debt; call it before the rows that would show it go.
  static void Owe();
  // Read at the start of a run: whether the database holds a debt (an earlier
  // run's, perhaps another account's run before). It then counts as owed in
  // this run until settled.
  static bool IsOwed();
  // A full pull begins: the mark to hand to Listed once it has listed.
  static juce::int64 Begin();
  // The full pull that began at mark has listed the service and queued what
  // it found.
  static void Listed(juce::int64 mark);
  // The engine is idle: when a full pull that began after the last debt has
  // listed, everything it queued has run and the debt goes.
  static void SettleWhenIdle();
  // The engine is idle and no full pull has listed since the debt (it failed,
  // or came before a change the down side has since given up on): true when
  // the pull is to be asked for now. The first ask comes at once, each later
  // one of the same debt waits longer (5 s, doubling up to 2 min), so that a
  // change that fails after every pull does not pull the tree over and over.
  static bool AskAgainWhenIdle();
  // An ask is standing that no full pull has listed since: the next pull from
  // the service is to be a full one.
  static bool IsAsked();
};
