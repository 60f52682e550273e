(function () {
  "use strict";
  var LETTERS = ["A", "B", "C", "D", "E", "F"];
  var answers = {};
  var locked = false;

  function $(id) { return document.getElementById(id); }
  function esc(text) {
    return String(text == null ? "" : text)
      .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  }
  function optionLabel(i) { return i < LETTERS.length ? LETTERS[i] : String(i + 1); }
  function answeredCount() { return Object.keys(answers).length; }

  function updateProgress() {
    var total = QUESTIONS.length;
    var answered = answeredCount();
    $("progressText").textContent = LABELS.progress + ": " + answered + " / " + total;
    $("progressFill").style.width = (total ? Math.round(answered / total * 100) : 0) + "%";
  }

  function render() {
    var html = "";
    QUESTIONS.forEach(function (q, qi) {
      html += '<div class="qcard" id="qcard-' + qi + '">';
      html += '<div class="q-title">' + (qi + 1) + ". " + esc(q.question) + "</div>";
      html += '<div class="q-opts">';
      (q.options || []).forEach(function (option, oi) {
        html += '<button type="button" class="opt-btn" data-q="' + qi + '" data-o="' + oi + '">' +
          '<span class="opt-badge">' + optionLabel(oi) + "</span>" +
          '<span class="opt-text">' + esc(option) + "</span></button>";
      });
      html += "</div>";
      html += '<div class="q-feedback" id="qfb-' + qi + '" hidden></div>';
      html += "</div>";
    });
    $("quizContainer").innerHTML = html;
    updateProgress();
  }

  function choose(qi, oi) {
    if (locked) return;
    answers[qi] = oi;
    var buttons = $("qcard-" + qi).querySelectorAll(".opt-btn");
    Array.prototype.forEach.call(buttons, function (b) {
      b.classList.toggle("selected", Number(b.getAttribute("data-o")) === oi);
    });
    updateProgress();
  }

  function grade() {
    var total = QUESTIONS.length;
    for (var i = 0; i < total; i++) {
      if (!(i in answers)) {
        alert(LABELS.incomplete);
        return;
      }
    }
    locked = true;
    var right = 0;
    QUESTIONS.forEach(function (q, qi) {
      var chosen = answers[qi];
      var ok = chosen === q.correct_index;
      if (ok) right++;
      var card = $("qcard-" + qi);
      card.classList.add(ok ? "right" : "wrong");
      Array.prototype.forEach.call(card.querySelectorAll(".opt-btn"), function (b) {
        var oi = Number(b.getAttribute("data-o"));
        b.disabled = true;
        if (oi === q.correct_index) b.classList.add("correct");
        else if (oi === chosen) b.classList.add("incorrect");
      });
      var fb = $("qfb-" + qi);
      var text = "<strong>" + (ok ? "✓ " + esc(LABELS.correct) : "✕ " + esc(LABELS.wrong)) + "</strong>";
      if (q.explanation) text += " — " + esc(q.explanation);
      fb.innerHTML = text;
      fb.className = "q-feedback " + (ok ? "ok" : "err");
      fb.hidden = false;
    });
    var score = total ? Math.round(right / total * 100) : 0;
    var passed = score >= 70;
    var badge = $("resultBadge");
    badge.textContent = passed ? LABELS.passed : LABELS.failed;
    badge.className = "result-badge " + (passed ? "ok" : "err");
    $("resultScore").textContent = score + "%";
    var name = $("studentName").value.trim();
    $("resultMeta").textContent = (name ? name + " · " : "") + right + " / " + total;
    $("resultCard").hidden = false;
    $("submitBtn").hidden = true;
    $("retryBtn").hidden = false;
    $("printBtn").hidden = false;
    window.scrollTo({ top: 0, behavior: "smooth" });
  }

  function retry() {
    answers = {};
    locked = false;
    $("resultCard").hidden = true;
    $("submitBtn").hidden = false;
    $("retryBtn").hidden = true;
    $("printBtn").hidden = true;
    render();
  }

  $("quizContainer").addEventListener("click", function (ev) {
    var button = ev.target.closest(".opt-btn");
    if (!button) return;
    choose(Number(button.getAttribute("data-q")), Number(button.getAttribute("data-o")));
  });
  $("submitBtn").addEventListener("click", grade);
  $("retryBtn").addEventListener("click", retry);
  $("printBtn").addEventListener("click", function () { window.print(); });
  render();
})();
