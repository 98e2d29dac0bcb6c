'use strict';
// What the demo account holds on a fresh service: one notebook with a story
// whose tree has a page, a group of pages and a page in Chinese, so that a
// newcomer sees a tree after the first sync.

const NOTEBOOK_ID = '5f0c2a1b3d4e5f6a7b8c9d10';
const STORY_ID = '5f0c2a1b3d4e5f6a7b8c9d20';
const GROUP_ID = '5f0c2a1b3d4e5f6a7b8c9d31';

const CREATED = '2024-01-03T09:00:00.000Z';

function notebooks(authorId) {
  return [
    {
      _id: NOTEBOOK_ID,
      title: 'Harbour Stories',
      status: 0,
      created: CREATED,
      updated: CREATED,
      emojiIcon: '📘',
      style: 'mint',
      author: authorId,
    },
  ];
}

function stories(authorId) {
  return [
    {
      _id: STORY_ID,
      title: 'The Lighthouse Keeper',
      status: 0,
      order: 0,
      created: CREATED,
      updated: CREATED,
      emojiIcon: '🌊',
      author: authorId,
      notebook: NOTEBOOK_ID,
    },
  ];
}

const ARRIVAL = `The boat left Mara on the jetty an hour before dusk, and for a long while she stood with her bag at her feet and watched it turn back towards the mainland. The island was smaller than the map had promised: a hump of grey rock, a strip of thrift and sea campion, and at its far end the lighthouse, white against a sky that was already losing its colour.

The old keeper met her halfway along the path. He did not offer to carry the bag. He looked at her boots, then at her hands, and said that the lamp was lit at sunset whatever the weather, and that the stairs had a hundred and twelve steps, and that she would learn to count them in the dark.

That night she lay awake in the narrow room below the lantern and listened to the machinery turn above her, a slow patient grinding like a clock that had decided to measure something larger than hours.`;

const STORM = `The storm came on the ninth day. It announced itself first in the barometer, which fell so steadily through the afternoon that Mara tapped the glass twice to be sure it had not stuck, and then in the birds, which left the cliffs all at once and did not come back.

By nightfall the wind had a voice. It leaned on the tower until the windows hummed, and the spray reached the gallery rail, ninety feet above the rocks. The keeper moved through it without hurry. He trimmed the wick, wound the clockwork, wrote the time and the pressure in the log in his small square hand, and then sat down to wait, as if waiting were simply another task that had to be done properly.

Somewhere past midnight a ship's lights showed to the south, rising and falling. Mara watched them for an hour, her breath fogging the glass, until they slid behind the headland and were gone. Whether they had passed safely she would not know for a week.`;

const MORNING = `In the morning the sea was flat and bright and innocent, the way children look after a tantrum. Wrack lay in heaps along the landing, and a plank with a painted number on it had been thrown up onto the grass.

The keeper turned the plank over with his foot, read the number, and wrote it in the log beneath the night's entries. Then he went in to make the tea. Mara stayed outside a while longer, listening to the gulls come back one by one.`;

const NOTES = `灯塔守护人每天日落时点灯，无论天气如何。塔里的楼梯一共有一百一十二级台阶。

玛拉在岛上的第九天遇到了第一场风暴。她整夜守在灯旁，看着南方一艘船的灯光在浪里起伏，直到它消失在岬角后面。

第二天早上，海面又变得平静明亮。`;

function pages(authorId) {
  const page = (id, title, order, content, parent, type = 0) => ({
    _id: id,
    title,
    status: 0,
    pageView: 0,
    shareStatus: 0,
    sharePassword: '',
    order,
    isPublished: false,
    type,
    cover: '',
    content,
    created: CREATED,
    updated: CREATED,
    publishContent: '',
    publishTitle: '',
    published: null,
    description: '',
    parent,
    author: authorId,
    story: STORY_ID,
    children: null,
  });
  return [
    page('5f0c2a1b3d4e5f6a7b8c9d30', 'Arrival', 0, ARRIVAL, null),
    page(GROUP_ID, 'The First Winter', 1, '', null, 1),
    page('5f0c2a1b3d4e5f6a7b8c9d32', 'The Storm', 0, STORM, GROUP_ID),
    page('5f0c2a1b3d4e5f6a7b8c9d33', 'Morning', 1, MORNING, GROUP_ID),
    page('5f0c2a1b3d4e5f6a7b8c9d34', '写作笔记', 2, NOTES, null),
  ];
}

module.exports = { notebooks, stories, pages };
