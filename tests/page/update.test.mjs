import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {loadApp} from "./support.mjs";

const {
  Denomination,
  denominationAmount,
  initialState,
  setDenominationCount,
  update,
  CountChange,
  SelectContent,
  ClearAll,
  fromButton,
  Undo,
  Redo,
  EnterField,
  LeaveField,
  TextUnread,
  SignBeside,
  ClickField,
  historyDepth,
  total,
  formatRupee,
  view,
} = loadApp();
const {FiveThousand, OneThousand, FiveHundred, OneHundred, Fifty, Twenty} = Denomination;
const order = [FiveThousand, OneThousand, FiveHundred, OneHundred, Fifty, Twenty];

const counts = (model) => model.denominations.map((pair) => pair.count);
const modelOf = (...values) =>
    ({...initialState, denominations: order.map((denomination, i) => ({denomination, count: values[i]}))});
// Applies messages in order from `model` and returns the last state.
const run = (model, ...messages) => messages.reduce((state, message) => update(message, state)[0], model);

describe("denominations", () => {
  it("come in display order with their note values", () => {
    assert.deepEqual(Object.values(Denomination), order);
    assert.deepEqual(order.map(denominationAmount), [5000, 1000, 500, 100, 50, 20]);
  });
});

describe("initialState", () => {
  it("holds six pairs, one per denomination in order, each counting 0", () => {
    assert.deepEqual(initialState.denominations.map((pair) => pair.denomination), order);
    assert.deepEqual(counts(initialState), [0, 0, 0, 0, 0, 0]);
    assert.ok(counts(initialState).every((count) => Object.is(count, 0)));
  });
});

describe("setDenominationCount", () => {
  it("replaces the count of the pair of that denomination", () => {
    assert.deepEqual(setDenominationCount(Fifty, 9, {denomination: Fifty, count: 4}), {denomination: Fifty, count: 9});
  });
  it("returns a pair of another denomination unchanged, the same object", () => {
    const pair = {denomination: Twenty, count: 4};
    assert.equal(setDenominationCount(Fifty, 9, pair), pair);
  });
});

describe("update", () => {
  describe("CountChange", () => {
    const cases = [
      ["+5", 5],
      ["5", 5],
      ["2.5", 0],
      ["", 0],
      ["-", 0],
      ["0", 0],
      ["-3", -3],
      ["12345678901234567890", 12345678901234567168],
      ["9".repeat(310), Infinity],
    ];
    for (const [text, count] of cases) {
      it(`with ${JSON.stringify(text.length > 20 ? text.slice(0, 3) + "…" : text)} sets the 5000 count to ${count}`,
         () => {
           const [model, commands] = update(CountChange(FiveThousand, text), modelOf(8, 1, 2, 3, 4, 5));
           assert.deepEqual(counts(model), [count, 1, 2, 3, 4, 5]);
           assert.deepEqual(commands, []);
         });
    }

    it("with \"-0\" stores negative zero", () => {
      assert.ok(Object.is(counts(update(CountChange(FiveThousand, "-0"), initialState)[0])[0], -0));
    });

    it("replaces the count rather than adding to it", () => {
      assert.deepEqual(counts(run(initialState, CountChange(Fifty, "4"), CountChange(Fifty, "3"))), [0, 0, 0, 0, 3, 0]);
    });

    describe("changes only its own denomination, keeping six pairs in order", () => {
      for (const [position, denomination] of order.entries()) {
        it(`for ${denomination.name}`, () => {
          const before = modelOf(1, 2, 3, 4, 5, 6);
          const [after] = update(CountChange(denomination, "70"), before);
          const expected = [1, 2, 3, 4, 5, 6];
          expected[position] = 70;
          assert.deepEqual(after.denominations.map((pair) => pair.denomination), order);
          assert.deepEqual(counts(after), expected);
          assert.deepEqual(counts(before), [1, 2, 3, 4, 5, 6], "the old state is not mutated");
        });
      }
    });

    it("with \"0\" (a row clear button) sets that count to 0", () => {
      assert.deepEqual(counts(run(modelOf(2, 3, 0, 0, 0, 1), CountChange(OneThousand, "0"))), [2, 0, 0, 0, 0, 1]);
    });

    it("\"-3\" for 1000 while 5000 counts 2: counts 2 and -3, total රු7,000", () => {
      const model = run(initialState, CountChange(FiveThousand, "2"), CountChange(OneThousand, "-3"));
      assert.deepEqual(counts(model), [2, -3, 0, 0, 0, 0]);
      assert.equal(total(model), 7000);
      assert.equal(formatRupee(total(model)), "රු7,000");
    });
  });

  describe("SelectContent", () => {
    it("leaves the state as it was and sends the note value on selectInput", () => {
      const before = modelOf(1, 0, 7, 0, 0, 2);
      const [after, commands] = update(SelectContent(500), before);
      assert.equal(after, before);
      assert.deepEqual(commands, [{port: "selectInput", value: 500}]);
    });
  });

  describe("a clear button's click, which also asks for the focus back in the fields", () => {
    // [what, message, counts from 1, 2, 3, 4, 5, 6, the field the focus goes to]
    const cases = [
      ["a row's", fromButton(CountChange(OneHundred, "0")), [1, 2, 3, 0, 5, 6], 100],
      ["Clear all", fromButton(ClearAll), [0, 0, 0, 0, 0, 0], 5000],
    ];
    for (const [what, message, expected, field] of cases) {
      it(`${what}: the counts as its message's, the focus to the ${field} field`, () => {
        const [model, commands] = update(message, modelOf(1, 2, 3, 4, 5, 6));
        assert.deepEqual(counts(model), expected);
        assert.deepEqual(commands, [{port: "focusInput", value: field}]);
      });
    }

    it("a row's clicked again before its count is drawn: the focus all the same", () => {
      assert.deepEqual(
          update(fromButton(CountChange(Twenty, "0")), initialState)[1], [{port: "focusInput", value: 20}]);
    });
  });

  describe("ClearAll", () => {
    const states = [
      ["the start state", initialState],
      ["some counts", modelOf(1, 0, 7, 0, 0, 2)],
      ["negative, infinite and -0 counts", modelOf(-Infinity, -0, Infinity, -4, 1e300, 0)],
    ];
    for (const [what, state] of states) {
      it(`from ${what} gives six counts of 0 and no command`, () => {
        const [after, commands] = update(ClearAll, state);
        assert.deepEqual(after.denominations, initialState.denominations);
        assert.ok(counts(after).every((count) => Object.is(count, 0)));
        assert.deepEqual(commands, []);
      });
    }
  });
});

describe("the total", () => {
  const cases = [
    ["nothing counted", modelOf(0, 0, 0, 0, 0, 0), 0],
    ["one of each", modelOf(1, 1, 1, 1, 1, 1), 6670],
    ["3 × 5000 and 2 × 1000", modelOf(3, 2, 0, 0, 0, 0), 17000],
    ["negative counts that outweigh the rest", modelOf(1, -5, 0, 0, 0, 0), 0],
    ["-0 adds nothing", modelOf(-0, 0, 0, 0, 0, 1), 20],
    ["an infinite count", modelOf(Infinity, 1, 0, 0, 0, 0), Infinity],
    ["infinities of both signs", modelOf(Infinity, -Infinity, 0, 0, 0, 0), NaN],
  ];
  for (const [what, model, expected] of cases) {
    it(`for ${what} is ${expected}`, () => assert.equal(total(model), expected));
  }

  it("is summed in list order from 0, in doubles", () => {
    // Beside 5000 × 2^50 (one ulp is 1024) the line values 400, 200 and 80 each vanish
    // when added one at a time after it; summed first (680) they would add one ulp.
    const model = modelOf(2 ** 50, 0, 0, 4, 4, 4);
    assert.equal(total(model), 5000 * 2 ** 50);
    assert.notEqual(total(model), 5000 * 2 ** 50 + (80 + 200 + 400));
  });
});

describe("the history of the counts", () => {
  const amountOf = {5000: FiveThousand, 1000: OneThousand, 500: FiveHundred, 100: OneHundred, 50: Fifty, 20: Twenty};
  // The typing in one field, from arriving in it to leaving it.
  const typed = (amount, ...texts) =>
      [EnterField(amountOf[amount]), ...texts.map((text) => CountChange(amountOf[amount], text)),
       LeaveField(amountOf[amount])];
  // A row's ×: its field has been left for the button.
  const cleared = (amount) => fromButton(CountChange(amountOf[amount], "0"));
  // The state after `messages` from the start, and the last message's commands.
  const after = (messages) => messages.reduce(([model], message) => update(message, model), [initialState, []]);

  // [what, messages, counts after them, the last one's command]
  const cases = [
    ["the typing in one field is one step", [...typed(5000, "1", "12", "123"), Undo], [0, 0, 0, 0, 0, 0], 5000],
    ["and comes back whole on redo", [...typed(5000, "1", "12", "123"), Undo, Redo], [123, 0, 0, 0, 0, 0], 5000],
    ["a row's × is a step", [...typed(100, "4"), cleared(100), Undo], [0, 0, 0, 4, 0, 0], 100],
    [
      "Clear all is one step, undone into the first field", [...typed(5000, "2"), ...typed(1000, "3"), ClearAll, Undo],
      [2, 3, 0, 0, 0, 0], 5000
    ],
    [
      "redo of Clear all goes to the first field", [...typed(1000, "3"), ClearAll, Undo, Redo], [0, 0, 0, 0, 0, 0], 5000
    ],
    [
      "undo goes back step by step across clears and typing",
      [...typed(5000, "2"), ...typed(1000, "3"), ClearAll, ...typed(50, "9"), Undo, Undo, Undo], [2, 0, 0, 0, 0, 0],
      1000
    ],
    [
      "redo goes forward again step by step",
      [...typed(5000, "2"), ...typed(1000, "3"), ClearAll, ...typed(50, "9"), Undo, Undo, Undo, Redo, Redo],
      [0, 0, 0, 0, 0, 0], 5000
    ],
    [
      "undo while still typing takes the field back to its count on arrival",
      [
        ...typed(500, "4"), EnterField(FiveHundred), CountChange(FiveHundred, "45"), CountChange(FiveHundred, "456"),
        Undo
      ],
      [0, 0, 4, 0, 0, 0], 500
    ],
    [
      "redo while still in the field brings the typing back",
      [EnterField(FiveHundred), CountChange(FiveHundred, "45"), Undo, Redo], [0, 0, 45, 0, 0, 0], 500
    ],
    [
      "typing after an undo in the same field is a new step",
      [EnterField(Fifty), CountChange(Fifty, "4"), Undo, CountChange(Fifty, "5"), CountChange(Fifty, "57"), Undo],
      [0, 0, 0, 0, 0, 0], 50
    ],
    ["undo with nothing to undo does nothing", [Undo], [0, 0, 0, 0, 0, 0], null],
    ["redo with nothing to redo does nothing", [...typed(20, "8"), Redo], [0, 0, 0, 0, 0, 8], null],
    [
      "a new change drops the steps that could be redone",
      [...typed(5000, "1"), ...typed(1000, "2"), Undo, cleared(5000), Redo], [0, 0, 0, 0, 0, 0], null
    ],
    [
      "typing a new count drops them too", [...typed(5000, "1"), ...typed(1000, "2"), Undo, ...typed(20, "3"), Redo],
      [1, 0, 0, 0, 0, 3], null
    ],
    [
      "a count typed over itself is no step", [...typed(100, "6"), ...typed(100, "6"), ...typed(100, "0"), Undo, Undo],
      [0, 0, 0, 0, 0, 0], 100
    ],
    [
      "typing put back by hand before leaving is no step", [...typed(100, "6"), ...typed(100, "", "7", "", "6"), Undo],
      [0, 0, 0, 0, 0, 0], 100
    ],
    ["Clear all of nothing is no step", [...typed(20, "1"), ...typed(20, "0"), ClearAll, Undo], [0, 0, 0, 0, 0, 1], 20],
  ];
  for (const [what, messages, expected, focused] of cases) {
    it(what, () => {
      const [model, commands] = after(messages);
      assert.deepEqual(counts(model), expected);
      assert.deepEqual(commands, focused === null ? [] : [{port: "focusInput", value: focused}]);
    });
  }

  it("leaves the state as it was when there is nothing to undo or redo", () => {
    for (const message of [Undo, Redo]) {
      const [model, commands] = update(message, initialState);
      assert.equal(model, initialState);
      assert.deepEqual(commands, []);
    }
  });

  it("keeps the three messages as they were: SelectContent changes nothing, CountChange and ClearAll only counts",
     () => {
       const [model] = after([...typed(5000, "3"), CountChange(OneThousand, "-2")]);
       assert.deepEqual(counts(update(ClearAll, model)[0]), [0, 0, 0, 0, 0, 0]);
       assert.equal(update(SelectContent(20), model)[0], model);
     });

  describe(`goes back ${historyDepth} steps`, () => {
    // Each a change of its own, as a row's × or a field typed in and left.
    const changes = (n) => Array.from({length: n}, (_, i) => CountChange(Twenty, String(i + 1)));
    const undos = (n) => Array(n).fill(Undo);

    it("at least 100 of them", () => {
      assert.ok(historyDepth >= 100);
      assert.deepEqual(counts(after([...changes(100), ...undos(100)])[0]), [0, 0, 0, 0, 0, 0]);
    });

    it(`and forgets those before the last ${historyDepth}`, () => {
      const [model] = after([...changes(historyDepth + 5), ...undos(historyDepth)]);
      assert.deepEqual(counts(model), [0, 0, 0, 0, 0, 5]);
      assert.equal(update(Undo, model)[0], model, "nothing further back");
      const [redone] =
          after([...changes(historyDepth + 5), ...undos(historyDepth + 3), ...Array(historyDepth).fill(Redo)]);
      assert.deepEqual(counts(redone), [0, 0, 0, 0, 0, historyDepth + 5]);
    });

    it("however many changes came before", () => {
      for (const made of [2 * historyDepth, 2 * historyDepth + 1, 5 * historyDepth + 3]) {
        const [model] = after([...changes(made), ...undos(historyDepth)]);
        assert.deepEqual(counts(model), [0, 0, 0, 0, 0, made - historyDepth], `after ${made} changes`);
        assert.equal(update(Undo, model)[0], model, `nothing further back after ${made} changes`);
      }
    });
  });
});

describe("a typed sign", () => {
  const fieldShows = (model, position) => view(model).children[position].children[1].props.value;
  // [what, messages in the 1000 field (entered first), its count, what it shows]
  const cases = [
    ["a lone sign stands, counting 0", [TextUnread(OneThousand, true)], 0, ""],
    ["left by deleting the digits after it", [CountChange(OneThousand, "-4"), TextUnread(OneThousand, true)], 0, ""],
    ["then its digits make the count", [TextUnread(OneThousand, true), CountChange(OneThousand, "-4")], -4, "-4"],
    ["then emptied, the field shows 0", [TextUnread(OneThousand, true), CountChange(OneThousand, "")], 0, "0"],
    [
      "beside the digits it is taken back",
      [CountChange(OneThousand, "12"), SignBeside(OneThousand), TextUnread(OneThousand, true)], 12, "12"
    ],
    [
      "beside the digits and before them it makes them negative",
      [CountChange(OneThousand, "12"), SignBeside(OneThousand), CountChange(OneThousand, "-12")], -12, "-12"
    ],
    ["any other unread text is taken back", [CountChange(OneThousand, "7"), TextUnread(OneThousand, false)], 7, "7"],
    [
      "a digit typed before a lone sign is taken back, with the sign",
      [TextUnread(OneThousand, true), TextUnread(OneThousand, false)], 0, "0"
    ],
    ["the field left, its sign goes", [TextUnread(OneThousand, true), LeaveField(OneThousand)], 0, "0"],
    [
      "an undo that leaves its count 0 keeps it", [CountChange(FiveThousand, "3"), TextUnread(OneThousand, true), Undo],
      0, ""
    ],
    [
      "an undo that gives it a count shows the count",
      [
        CountChange(OneThousand, "5"), LeaveField(OneThousand), EnterField(OneThousand), TextUnread(OneThousand, true),
        Undo
      ],
      5, "5"
    ],
  ];
  for (const [what, messages, count, shown] of cases) {
    it(`${what}: count ${count}, the field showing ${JSON.stringify(shown)}`, () => {
      const model = run(initialState, EnterField(OneThousand), ...messages);
      assert.equal(counts(model)[1], count);
      assert.equal(fieldShows(model, 1), shown);
    });
  }

  it("stands only in the field being edited", () => {
    const model = run(initialState, EnterField(Twenty), TextUnread(OneThousand, true));
    assert.equal(fieldShows(model, 1), "0");
  });
});

describe("a click into a count field", () => {
  // [what the field shows, whether its text is selected]; an infinite count shows "".
  for (const [shown, selects] of [
           ["0", true], ["-", true], ["1", false], ["-3", false], ["1e+21", false], ["", false]]) {
    it(`showing ${JSON.stringify(shown)}: ${selects ? "selects its text" : "nothing"}`, () => {
      const model = modelOf(0, 0, 0, 0, 0, 0);
      const [after, commands] = update(ClickField(OneThousand, shown), model);
      assert.equal(after, model);
      assert.deepEqual(commands, selects ? [{port: "selectInput", value: 1000}] : []);
    });
  }
});

describe("what update asks the host to tell screen readers", () => {
  // [the counts, the field reached, what is told]
  const fields = [
    [[0, 0, 0, 0, 0, 0], FiveThousand, "රු5,000: 0"],
    [[0, 12, 0, 0, 0, 0], OneThousand, "රු1,000: 12, රු12,000"],
    [[0, 0, 0, 0, 0, -3], Twenty, "රු20: -3"],
    [[0, 0, 0, 0, 0, 1e21], Twenty, "රු20: 1e+21, රු20,000,000,000,000,000,000,000"],
  ];
  for (const [values, denomination, text] of fields) {
    it(`the field reached: ${JSON.stringify(text)}`, () => {
      const [, commands] = update(EnterField(denomination), modelOf(...values));
      assert.deepEqual(commands, [{port: "announceField", value: text}]);
    });
  }

  // The total is told from each state drawn, by the runtime (runtime.test.mjs):
  // update itself yields at most one command, and none for the total.
  it("nothing of the total, for any message", () => {
    const model = modelOf(3, 2, 0, 0, 0, 0);
    const messages = [
      CountChange(FiveThousand, "4"),
      fromButton(CountChange(FiveThousand, "0")),
      fromButton(ClearAll),
      ClearAll,
      TextUnread(FiveThousand, true),
      SignBeside(FiveThousand),
      ClickField(FiveThousand, "0"),
      SelectContent(5000),
      EnterField(FiveThousand),
      LeaveField(FiveThousand),
      Undo,
      Redo,
    ];
    for (const message of messages) {
      const [, commands] = update(message, run(model, EnterField(FiveThousand), CountChange(FiveThousand, "5")));
      assert.ok(commands.length <= 1, message.kind);
      assert.ok(commands.every((command) => command.port !== "announceTotal"), message.kind);
    }
  });
});
