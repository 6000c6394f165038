// Shows today's opening hours.
function todayHours(now) {
  var hours = ["7-12", "6-18", "6-18", "6-18", "6-18", "6-18", "7-14"];
  return "Today: " + hours[now.getDay()];
}

document.addEventListener("DOMContentLoaded", function () {
  var box = document.querySelector(".intro");
  if (box) { box.title = todayHours(new Date()); }
});
